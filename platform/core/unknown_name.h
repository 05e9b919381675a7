// A name the code asks for that is not there (a control of a window or of a report) is a
// fault in the code, not in the data: without a loud stop a handler written against a
// misspelt name would just never run. The developer builds (Debug, RelWithDebInfo; the
// tests run there) end the program with the name; a release build goes on as if the
// lookup had found nothing.
#pragma once

#include <string_view>

namespace pf {

// True in the builds where unknownName() ends the program.
bool nameChecks();

// `what`: "control"; `where`: "window UpdateCategory".
void unknownName(std::string_view what, std::string_view name, std::string_view where);

}  // namespace pf
