/*
 * Gives every SQLite connection to a data file the same setup, and maps SQLite result codes onto
 * the platform's errors. The functions are registered before the connection is keyed.
 */
#include <sqlite3.h>
#include <unistd.h>

#include "platform/core/errors.h"
#include "platform/core/record.h"
#include "platform/store/cipher.h"
#include "platform/store/connection.h"
#include "platform/store/file_key.h"
#include "platform/store/sql_functions.h"

namespace pf {

Err sqliteError(int rc) {
  // Masking to the low byte reduces an extended code such as a busy-snapshot code to its primary
  // one, so it still maps to Err::Locked.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return Err::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Err::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Err::AccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return Err::InvalidFile;
    default: return Err::FileSystemError;
  }
}

int configureConnection(sqlite3* db, const FileDesc& desc, bool* derivedKey) {
  // Locks are waited for outside SQLite (lock_wait.h).
  sqlite3_busy_timeout(db, 0);
  // With extended codes off, callers receive the primary codes that sqliteError lists.
  sqlite3_extended_result_codes(db, 0);
  if (registerFilterFunctions(db) != SQLITE_OK) return SQLITE_ERROR;
  return keyConnection(db, currentKey(desc), derivedKey);
}

// Removes the copy and its rollback journal; failures, such as either file being absent, are
// ignored.
void removeCopy(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
}

}  // namespace pf
