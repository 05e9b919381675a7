/*
 * Declares the Defaults accessor: setup, tear-down, first use and a field check over the
 * platform's own.
 */
#pragma once

#include "platform/classes/file_accessor.h"

class DefaultsAccessor : public pf::FileAccessor {
 public:
  void AccessorSetup() override;
  void AccessorTearDown() override;
  [[nodiscard]] int AccessorFirstUse(pf::UseKind kind) override;
  int CheckFieldValue(int field, bool report) override;
};
