// Byte-exact field storage for record buffers, one header per type. Every type has
// alignment 1 so a record struct can be laid out at the offsets its file declares.
#pragma once

#include <cstdint>

#include "platform/core/cstring_field.h"
#include "platform/core/date_field.h"
#include "platform/core/long_field.h"
#include "platform/core/memo_field.h"
#include "platform/core/string_field.h"
#include "platform/core/time_field.h"

namespace pf {

using Byte = std::uint8_t;

static_assert(alignof(String<3>) == 1 && alignof(CString<3>) == 1 && alignof(Long) == 1 && alignof(Date) == 1 &&
              alignof(Time) == 1 && alignof(Memo<3>) == 1);

}  // namespace pf
