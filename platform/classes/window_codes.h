// The codes a window's handlers answer and the request and response that travel between
// a browse and the form it opens.
#pragma once

#include <cstdint>

namespace pf {

// GLO:Request values.
namespace Request {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t Insert = 1;
constexpr std::uint8_t Change = 2;
constexpr std::uint8_t Delete = 3;
constexpr std::uint8_t Select = 4;
constexpr std::uint8_t View = 6;
constexpr std::uint8_t Save = 7;
}  // namespace Request

// GLO:Response values; 0 is answered as Cancelled.
namespace Response {
constexpr std::uint8_t Completed = 1;
constexpr std::uint8_t Cancelled = 2;
}  // namespace Response

// What handlers answer: 0 go on; LeaveLoop ends the event loop; Handled ends the
// handling of the event without the platform's default action.
namespace Answer {
constexpr std::uint8_t Continue = 0;
constexpr std::uint8_t LeaveLoop = 3;
constexpr std::uint8_t Handled = 5;
}  // namespace Answer

}  // namespace pf
