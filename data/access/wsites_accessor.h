/*
 * Declares the websites accessor, which adds field exposure and new-record priming to the shared
 * hooks.
 */
#pragma once

#include "platform/classes/file_accessor.h"

class WSitesAccessor : public pf::FileAccessor {
 public:
  void AccessorSetup() override;
  void AccessorTearDown() override;
  [[nodiscard]] int AccessorFirstUse(pf::UseKind kind) override;
  void ExposeFields() override;
  void PrimeNewRecord() override;
};
