// The class-library base through which every program thread opens, reads, writes and
// closes its data files: one FileAccessor (and one FileRelations) per file and thread.
// Results are levels (platform/classes/error_manager.h): 0 done, 2 program error,
// 3 fatal or read error, 4 cancelled, 5 reported or not found.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/record.h"
#include "platform/store/file.h"

namespace pf {

class ErrorManager;

// What AccessorFirstUse is asked for: attach only, or a read or write that needs the
// file physically open.
enum class UseKind { Initialize, Use };

struct AccessorKey {
  const KeyDesc* key = nullptr;
  std::string description;
  bool autoInc = false;
};

struct AccessorBuffer {
  void* address = nullptr;
  const FileDesc* layout = nullptr;
  std::size_t size = 0;
};

// What FileSaveState keeps: the file's position and sequence, and the buffer.
struct AccessorState {
  std::shared_ptr<File::State> file;
  std::vector<unsigned char> buffer;
};

class FileAccessor {
 public:
  FileAccessor();
  virtual ~FileAccessor();
  FileAccessor(const FileAccessor&) = delete;
  FileAccessor& operator=(const FileAccessor&) = delete;

  File* FILE = nullptr;
  AccessorBuffer BUFFER;
  std::string FILENAMEVALUE;  // %File in messages
  ErrorManager* ERRORS = nullptr;
  std::vector<AccessorKey> KEYS;
  int OPENMODE = OpenMode::ReadWrite | OpenMode::DenyNone;
  bool LAZYOPEN = true;
  bool CREATE = true;
  int LOCKRECOVER = 10;
  int OPENED = 0;            // logical opens by this thread
  bool USED = false;         // physically open
  bool INITIALIZED = false;  // attached
  bool INUSEFILE = false;    // first use running

  virtual void ExposeFields();
  virtual int FileClose();
  [[nodiscard]] virtual int FileFetchOrClear(const KeyDesc& key);
  virtual void AccessorSetup();
  virtual void AccessorAttach(File& file, ErrorManager& errors);
  [[nodiscard]] virtual int FileInsert();
  virtual void AccessorTearDown();
  // 0 read, 5 end of file, 3 a read error (reported as error 31 or 1): a pass that
  // meets 3 must stop, it is not at the end.
  [[nodiscard]] virtual int FileNext();
  [[nodiscard]] virtual int FileOpen();
  [[nodiscard]] virtual int FilePrevious();
  virtual int FilePrimeAutoInc();
  virtual void PrimeNewRecord();
  virtual int FilePrimeRecord(bool keep = false);
  virtual void FileRestoreState(const AccessorState& state);
  virtual AccessorState FileSaveState();
  virtual int FileThrowError();
  virtual int FileThrowMessage(int id, const std::string& text);
  // 0 found, 5 not found, 3 the file cannot be used.
  [[nodiscard]] virtual int FileFetch(const KeyDesc& key);
  [[nodiscard]] virtual int FileUpdate();
  [[nodiscard]] virtual int AccessorFirstUse(UseKind kind);
  virtual int CheckFieldValue(int field, bool report);  // field numbers from 1
  [[nodiscard]] virtual int FileDeleteRecord(bool ask);

  [[nodiscard]] int FileFetchQuiet(const KeyDesc& key);
  [[nodiscard]] int FileInsertQuiet();
  [[nodiscard]] int FileNextQuiet();
  [[nodiscard]] int FilePreviousQuiet();
  int FilePrimeAutoIncQuiet();
  [[nodiscard]] int FileUpdateQuiet();
  int FileValidateFieldReport(int field);
  int FileValidateFieldQuiet(int field);

  void FileAddKey(const KeyDesc& key, const std::string& description, bool autoInc = false);
  void FileSetErrors(ErrorManager& errors);
  // "QUICKSCAN=on/off" for the file's driver, now or when it is next opened.
  void FileSetQuickScan(bool on);

  // The error number last raised (or left pending) by this accessor; 0 when none.
  int pendingError() const { return pendingError_; }

  static int instances();  // accessors alive in the process

 protected:
  // Makes the missing file. The base creates it empty.
  [[nodiscard]] virtual Err FileCreate();
  // Raises a table error for this file (silently while quiet) and returns its level.
  int Throw(int id);
  int ThrowMessage(int id, const std::string& text);
  void ClearBuffer();
  bool quiet() const { return quiet_; }

 private:
  int physicalOpen();
  int readStep(bool forward);
  template <class F>
  int runQuiet(F f);

  bool quiet_ = false;
  int pendingError_ = 0;
  std::string pendingMessage_;
  bool quickScan_ = false;
};

}  // namespace pf
