#pragma once

#include "platform/classes/file_accessor.h"

class CategoryAccessor : public pf::FileAccessor {
 public:
  void AccessorSetup() override;
  void AccessorTearDown() override;
  [[nodiscard]] int AccessorFirstUse(pf::UseKind kind) override;

 protected:
  // A new category file starts with its two reserved rows.
  [[nodiscard]] pf::Err FileCreate() override;
};

// The reserved category rows.
inline constexpr const char* AllCategories = "All Categories";
inline constexpr const char* DefaultCategory = "Default";
