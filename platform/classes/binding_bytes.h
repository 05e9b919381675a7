#pragma once

#include <string>

#include "platform/store/file.h"
#include "platform/ui/binding.h"

namespace pf {

// Raw bytes of a variable, and back.
std::string bindingBytes(const Binding& b);
void setBindingBytes(const Binding& b, const std::string& bytes);
void clearBinding(const Binding& b);
// The field `index` of a record buffer laid out by `desc`.
Binding fieldBinding(const FileDesc& desc, void* buffer, int index);
// Every field blank (texts) or zero (numbers), as a new record starts.
void clearRecord(File& file);

}  // namespace pf
