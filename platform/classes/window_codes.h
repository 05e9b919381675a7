// The codes a window's handlers answer and the request and response that travel between
// a browse and the form it opens.
#pragma once

#include <cstdint>

#include "platform/runtime/runtime.h"

namespace pf {

// What a browse asks of the form it opens (GLO:Request).
enum class Request : std::uint8_t {
  None = 0,
  Insert = 1,
  Change = 2,
  Delete = 3,
  Select = 4,
  View = 6,
  Save = 7,
};

// How a window ended (GLO:Response); None, not yet answered, is answered as Cancelled.
enum class Response : std::uint8_t {
  None = 0,
  Completed = 1,
  Cancelled = 2,
};

// What handlers answer: Continue goes on; LeaveLoop ends the event loop; Handled ends the
// handling of the event without the platform's default action.
enum class Answer : std::uint8_t {
  Continue = 0,
  LeaveLoop = 3,
  Handled = 5,
};

// A window's response, with None (never answered) taken as Cancelled.
constexpr Response orCancelled(Response r) { return r != Response::None ? r : Response::Cancelled; }

// GLO:Request and GLO:Response keep the codes as bytes; these are the one way in and out.
inline Request globalRequest() { return static_cast<Request>(GLO_Request()); }
inline void setGlobalRequest(Request r) { GLO_Request() = static_cast<std::uint8_t>(r); }
inline Response globalResponse() { return static_cast<Response>(GLO_Response()); }
inline void setGlobalResponse(Response r) { GLO_Response() = static_cast<std::uint8_t>(r); }

}  // namespace pf
