/*
 * Declares the SitesCSV relation object's tear-down and relation hooks.
 */
#pragma once

#include "platform/classes/file_relations.h"

class SitesCSVRelations : public pf::FileRelations {
 public:
  void RelationsTearDown() override;
  void AddRelations() override;
};
