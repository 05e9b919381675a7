/*
 * Wraps a File with a nested open count, a lazy physical open and error reporting through an
 * ErrorManager. FileOpen and FileClose keep OPENED. The first real use, through AccessorFirstUse,
 * performs physicalOpen, which retries on lock, access, missing-file and damaged-key errors. Read,
 * write and delete calls map File errors onto message levels. Throw records every error as
 * pending; in quiet mode, set by runQuiet for the Quiet variants, it returns the level without
 * showing anything. A buffer described by a layout can be cleared, exposed for binding, and saved
 * or restored with the file state.
 */
#include "platform/classes/file_accessor.h"

#include <cstring>

#include "platform/classes/error_manager.h"
#include "platform/core/errors.h"
#include "platform/store/bind.h"

namespace pf {

namespace {

// Counts live FileAccessor objects; it is read by instances().
int accessorCount = 0;

// The low four bits are the access mode; the high bits (the share mode) are kept separately.
bool writeAccess(int mode) { return (mode & 0x0F) != OpenMode::ReadOnly; }

// A read that meets a damaged key takes the open's road: "Invalid Key", then the keys are
// made again from the records. A write frame ends first, since the message waits.
bool rebuildDamagedKeys(File& file) {
  // If the write frame cannot be committed, no rebuild is attempted.
  if (file.inTransaction() && file.commit() != Err::None) return false;
  AppErrors.setFile(file.name());
  AppErrors.throwError(Msg::RebuildKey);
  return file.build() == Err::None;
}

// Registers the handler during static initialization; the comma expression only gives the
// registration a variable to initialize.
[[maybe_unused]] const bool damagedKeysRebuilt = (setDamagedKeyHandler(rebuildDamagedKeys), true);

}  // namespace

FileAccessor::FileAccessor() { ++accessorCount; }

FileAccessor::~FileAccessor() {
  // Nobody is left to be told of a failed close.
  if (USED && FILE) (void)FILE->close();
  --accessorCount;
}

int FileAccessor::instances() { return accessorCount; }

template <class F>
int FileAccessor::runQuiet(F f) {
  // The old flag is restored on every exit, including an exception. A nested quiet call therefore
  // leaves the outer call still quiet.
  struct Restore {
    bool& flag;
    bool old;
    ~Restore() { flag = old; }
  } restore{quiet_, quiet_};
  quiet_ = true;
  return f();
}

int FileAccessor::Throw(int id) {
  // The error is recorded as pending even when it is shown now, so FileThrowError can report it
  // again.
  pendingError_ = id;
  pendingMessage_.clear();
  if (!ERRORS) return Level::Notify;
  ERRORS->setFile(FILENAMEVALUE);
  // In quiet mode, only the table level is returned; an unknown id gives Notify.
  if (quiet_) {
    const ErrorEntry* e = ERRORS->entry(id);
    return e ? e->level : Level::Notify;
  }
  return ERRORS->throwError(id);
}

int FileAccessor::ThrowMessage(int id, const std::string& text) {
  pendingError_ = id;
  pendingMessage_ = text;
  if (!ERRORS) return Level::Notify;
  ERRORS->setFile(FILENAMEVALUE);
  if (quiet_) {
    // Stored so that a later substitute fills %Message with this text.
    ERRORS->setMessage(text);
    const ErrorEntry* e = ERRORS->entry(id);
    return e ? e->level : Level::Notify;
  }
  return ERRORS->throwMessage(id, text);
}

void FileAccessor::ClearBuffer() {
  if (!BUFFER.address) return;
  auto* p = static_cast<unsigned char*>(BUFFER.address);
  // The buffer is zeroed, then each string field is filled with spaces. A field reaching past the
  // buffer's end stays zeroed; for example, 4 bytes at offset 10 in a 12-byte buffer.
  std::memset(p, 0, BUFFER.size);
  if (!BUFFER.layout) return;
  for (const auto& f : BUFFER.layout->fields)
    if (f.type == FieldType::String && f.offset + f.size <= BUFFER.size) std::memset(p + f.offset, ' ', f.size);
}

void FileAccessor::ExposeFields() {
  if (BUFFER.layout && BUFFER.address) bindRecord(*BUFFER.layout, BUFFER.address);
}

void FileAccessor::AccessorSetup() {
  OPENED = 0;
  USED = false;
  LAZYOPEN = true;
}

void FileAccessor::AccessorAttach(File& file, ErrorManager& errors) {
  FILE = &file;
  ERRORS = &errors;
  KEYS.clear();
  // Defaults are read-write with no sharing restriction, creation of a missing file, and a lock
  // recovery value of 10. KEYS is emptied, so keys must be added after attaching.
  OPENMODE = OpenMode::ReadWrite | OpenMode::DenyNone;
  CREATE = true;
  LOCKRECOVER = 10;
  // Names longer than 256 characters are cut to 256.
  FILENAMEVALUE = file.name().substr(0, 256);
  INITIALIZED = true;
}

void FileAccessor::AccessorTearDown() {
  // As FileClose: a failed close leaves its error in the thread's status.
  if (USED && FILE) (void)FILE->close();
  USED = false;
  OPENED = 0;
  INITIALIZED = false;
  FILE = nullptr;
}

void FileAccessor::FileAddKey(const KeyDesc& key, const std::string& description, bool autoInc) {
  KEYS.push_back({&key, description, autoInc});
}

void FileAccessor::FileSetErrors(ErrorManager& errors) { ERRORS = &errors; }

void FileAccessor::FileSetQuickScan(bool on) {
  quickScan_ = on;
  // The setting is remembered and sent again by every later physical open.
  if (USED && FILE) FILE->send(on ? "QUICKSCAN=on" : "QUICKSCAN=off");
}

int FileAccessor::AccessorFirstUse(UseKind kind) {
  // Only a Use triggers the physical open; the Initialize kind always answers Benign.
  if (kind != UseKind::Use) return Level::Benign;
  // A use before FileOpen, or with no file, reports UseError.
  if (!FILE || OPENED == 0) return Throw(Msg::UseError);
  if (!USED) return physicalOpen();
  return Level::Benign;
}

Err FileAccessor::FileCreate() { return FILE->create(); }

// Two rounds at most. Read-only is a fallback for this open only: OPENMODE stays as it
// is, so the next physical open asks for write access again.
int FileAccessor::physicalOpen() {
  // Example: ReadWrite|DenyNone is denied twice, even after the Recover retry. The mode becomes
  // ReadOnly|DenyNone, AccessDenied is shown, and round two opens read-only. A problem in round
  // two that would need a third round ends as OpenError.
  int mode = OPENMODE;
  for (int round = 0; round < 2; ++round) {
    Err err = FILE->open(mode);
    if (err == Err::AccessDenied) {
      // On a lock conflict, the file is sent the recovery value and the open is tried once more
      // before the error is handled.
      FILE->send("Recover=" + std::to_string(LOCKRECOVER));
      err = FILE->open(mode);
    }
    if (err == Err::None) {
      USED = true;
      if (quickScan_) FILE->send("QUICKSCAN=on");
      return Level::Benign;
    }
    if (err == Err::AccessDenied) {
      if (!writeAccess(mode)) break;
      mode = OpenMode::ReadOnly | (mode & 0xF0);
      Throw(Msg::AccessDenied);
      continue;
    }
    if (err == Err::NoFile) {
      if (!CREATE) break;
      // A created file is opened again in the next round. If creation fails, both CreateError and
      // OpenError are reported.
      if (FileCreate() == Err::None) continue;
      Throw(Msg::CreateError);
      return Throw(Msg::OpenError);
    }
    if (err == Err::KeyFileRebuild) {
      Throw(Msg::RebuildKey);
      // In quiet mode, the message is not shown, the keys are not rebuilt, and Notify is returned.
      if (quiet_) return Level::Notify;
      if (FILE->build() != Err::None) return Throw(Msg::RebuildError);
      continue;
    }
    break;
  }
  return Throw(Msg::OpenError);
}

int FileAccessor::FileOpen() {
  int level = AccessorFirstUse(UseKind::Initialize);
  if (level != Level::Benign) return level;
  ExposeFields();
  // Opens nest: each FileOpen needs a FileClose. With LAZYOPEN, the physical open waits for the
  // first use.
  ++OPENED;
  if (!LAZYOPEN && !USED) level = physicalOpen();
  return level;
}

int FileAccessor::FileClose() {
  if (OPENED == 0) return Level::Benign;
  // Only the close matching the first open closes the file, and only when it was physically
  // opened.
  if (--OPENED == 0 && USED) {
    // A close that fails (a comma-delimited file not put in place) leaves its error in
    // the thread's status, where the procedure that ends the export looks for it.
    if (FILE) (void)FILE->close();
    USED = false;
  }
  return Level::Benign;
}

int FileAccessor::readStep(bool forward) {
  int level = AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  Err err = forward ? FILE->next() : FILE->previous();
  if (err == Err::None) return Level::Benign;
  // Running past the end returns Notify without any message.
  if (err == Err::RecordNotAvailable) return Level::Notify;
  Throw(err == Err::RecordHeld ? Msg::RecordHeld : Msg::RetrievalError);
  // Other read errors are shown and returned as Fatal, whatever level the table gives.
  return Level::Fatal;
}

int FileAccessor::FileNext() { return readStep(true); }
int FileAccessor::FilePrevious() { return readStep(false); }

int FileAccessor::FileFetch(const KeyDesc& key) {
  if (AccessorFirstUse(UseKind::Use) != Level::Benign) return Level::Fatal;
  Err err = FILE->get(key);
  if (err == Err::None) return Level::Benign;
  // A missing record is still reported, but it is returned as Notify rather than Fatal.
  Throw(Msg::RetrievalError);
  return err == Err::RecordNotAvailable ? Level::Notify : Level::Fatal;
}

int FileAccessor::FileFetchOrClear(const KeyDesc& key) {
  if (AccessorFirstUse(UseKind::Use) != Level::Benign) return Level::Fatal;
  Err err = FILE->get(key);
  if (err == Err::None) return Level::Benign;
  // A missing record clears the buffer silently.
  if (err == Err::RecordNotAvailable) {
    ClearBuffer();
    return Level::Notify;
  }
  Throw(Msg::RetrievalError);
  return Level::Fatal;
}

int FileAccessor::FileInsert() {
  int level = AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  // A failed auto-increment prime stops the insert before the add.
  level = FilePrimeAutoInc();
  if (level != Level::Benign) return level;
  if (FILE->add() == Err::None) return Level::Benign;
  return Throw(Msg::InsertError);
}

int FileAccessor::FileUpdate() {
  int level = AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  if (FILE->put() == Err::None) return Level::Benign;
  return Throw(Msg::PutError);
}

int FileAccessor::FileDeleteRecord(bool ask) {
  int level = AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  if (ask && ERRORS) {
    ERRORS->setFile(FILENAMEVALUE);
    // Any answer other than yes cancels the delete.
    if (ERRORS->throwError(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;
  }
  if (FILE->remove() == Err::None) return Level::Benign;
  // Left pending: the caller reports it once its wait cursor is gone.
  pendingError_ = Msg::DeleteError;
  pendingMessage_.clear();
  return Level::Notify;
}

// These hooks do nothing here: priming always succeeds, and a new record gets no defaults.
int FileAccessor::FilePrimeAutoInc() { return Level::Benign; }

void FileAccessor::PrimeNewRecord() {}

int FileAccessor::FilePrimeRecord(bool keep) {
  // With keep set, the buffer keeps its contents, and only the hooks run.
  if (!keep) ClearBuffer();
  PrimeNewRecord();
  return FilePrimeAutoInc();
}

AccessorState FileAccessor::FileSaveState() {
  AccessorState s;
  // The file position is saved only while the file is physically open.
  if (FILE && USED) s.file = FILE->saveState();
  if (BUFFER.address) {
    auto* p = static_cast<const unsigned char*>(BUFFER.address);
    s.buffer.assign(p, p + BUFFER.size);
  }
  return s;
}

void FileAccessor::FileRestoreState(const AccessorState& s) {
  if (s.file && FILE && USED) FILE->restoreState(*s.file);
  // The buffer is restored only when the saved copy matches the current buffer size.
  if (BUFFER.address && s.buffer.size() == BUFFER.size) std::memcpy(BUFFER.address, s.buffer.data(), BUFFER.size);
}

int FileAccessor::FileThrowError() {
  if (pendingError_ == 0) return Level::Benign;
  // A pending error with a message is reported through ThrowMessage, so %Message is filled again.
  return pendingMessage_.empty() ? Throw(pendingError_) : ThrowMessage(pendingError_, pendingMessage_);
}

int FileAccessor::FileThrowMessage(int id, const std::string& text) { return ThrowMessage(id, text); }

// No field checks are made here, so both validations answer Benign.
int FileAccessor::CheckFieldValue(int, bool) { return Level::Benign; }

int FileAccessor::FileValidateFieldReport(int field) { return CheckFieldValue(field, true); }
int FileAccessor::FileValidateFieldQuiet(int field) { return CheckFieldValue(field, false); }

int FileAccessor::FileFetchQuiet(const KeyDesc& key) {
  // The Quiet variants are the plain calls run under runQuiet: nothing is shown, but the errors
  // stay pending.
  return runQuiet([&] { return FileFetch(key); });
}
int FileAccessor::FileInsertQuiet() {
  return runQuiet([&] { return FileInsert(); });
}
int FileAccessor::FileNextQuiet() {
  return runQuiet([&] { return FileNext(); });
}
int FileAccessor::FilePreviousQuiet() {
  return runQuiet([&] { return FilePrevious(); });
}
int FileAccessor::FilePrimeAutoIncQuiet() {
  return runQuiet([&] { return FilePrimeAutoInc(); });
}
int FileAccessor::FileUpdateQuiet() {
  return runQuiet([&] { return FileUpdate(); });
}

}  // namespace pf
