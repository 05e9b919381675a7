/*
 * Declares the websites file's relation object.
 */
#pragma once

#include "platform/classes/file_relations.h"

class WSitesRelations : public pf::FileRelations {
 public:
  void RelationsTearDown() override;
  void AddRelations() override;
};
