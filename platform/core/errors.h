// The per-thread status of the last file statement: errorcode(), error(), errorfile().
#pragma once

#include <string>

namespace pf {

// Platform error numbers (file drivers, file operations and filters). The numbers are
// the ones messages show; errorNumber() gives them.
enum class Err : int {
  None = 0,
  NoFile = 2,        // "File Not Found"
  PathNotFound = 3,  // "Path Not Found"
  TooManyFiles = 4,
  AccessDenied = 5,         // "Access Denied"
  InvalidFile = 11,         // "Invalid Data File"
  Locked = 32,              // "File Is Already Locked"
  RecordNotAvailable = 33,  // "Record Not Available"
  NotOpen = 37,             // "File Not Open"
  BadRecord = 38,           // "Invalid Record Declaration"
  RecordHeld = 43,          // "Record Is Already Held"
  KeyFileRebuild = 46,      // "Key File Must Be Rebuilt"
  BadOwner = 47,            // "Invalid Data File Owner / password"
  NoTransaction = 48,       // "Unable To Log Transaction"
  FileChanged = 89,         // "Record Changed By Another Station"
  FileSystemError = 90,     // "File System Error"
  BadFilter = 800,          // a filter cannot be parsed or names an unknown name
};

// The number of an error as messages and logs show it.
constexpr int errorNumber(Err code) { return static_cast<int>(code); }

struct ErrorStatus {
  Err code = Err::None;
  std::string file;   // the file of the last error
  std::string extra;  // driver detail (for example the SQLite message)
  void clear() {
    code = Err::None;
    file.clear();
    extra.clear();
  }
};

// The calling program thread's status. platform/runtime installs the provider that
// finds the current thread's; until then one process-wide status serves.
ErrorStatus& currentErrorStatus();
void setErrorStatusProvider(ErrorStatus& (*provider)());

// The platform's text for an error number ("File Not Found").
std::string errorText(Err code);

inline Err errorcode() { return currentErrorStatus().code; }
inline std::string error() { return errorText(currentErrorStatus().code); }
inline std::string errorfile() { return currentErrorStatus().file; }
inline void setError(Err code, const std::string& file, const std::string& extra = {}) {
  auto& s = currentErrorStatus();
  s.code = code;
  s.file = file;
  s.extra = extra;
}
inline void clearError() { currentErrorStatus().clear(); }

}  // namespace pf
