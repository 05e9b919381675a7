// The relation object of a data file: one per file and thread beside its FileAccessor. It
// opens and closes the related files with it and frames its writes. Results are levels
// (platform/classes/error_manager.h).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/record.h"
#include "platform/store/file.h"

namespace pf {

class FileAccessor;
class FileRelations;

enum class RelationMode { None };

struct RelationLink {
  void* field = nullptr;
  int width = 0;
  void* relatedField = nullptr;
  int relatedWidth = 0;
};

struct Relation {
  FileRelations* related = nullptr;
  bool hasModes = false;  // false for a file added with RelationAddFile
  RelationMode updateMode = RelationMode::None;
  RelationMode deleteMode = RelationMode::None;
  const KeyDesc* key = nullptr;
  std::vector<RelationLink> links;
};

class FileRelations {
 public:
  FileRelations();
  virtual ~FileRelations();
  FileRelations(const FileRelations&) = delete;
  FileRelations& operator=(const FileRelations&) = delete;

  FileAccessor* ME = nullptr;
  std::vector<Relation> RELATIONS;
  bool USELOGOUT = false;
  int LOGOUTTIMEOUT = 2;
  bool DEFEREDRELATIONSDONE = false;

  // `nested` is the top-level flag: false from procedures, true when a related
  // relation object passes the call on. Each file is handled once per call.
  virtual int RelationClose(bool nested = false);
  // Deletes the current record (asking first when `ask`), wait cursor meanwhile.
  [[nodiscard]] virtual int RelationDelete(bool ask = true);
  virtual void RelationsTearDown();
  // Opens this file physically at once and counts one logical open of each related
  // file, which opens physically at its first real use. Returns the open's level.
  [[nodiscard]] virtual int RelationOpen(bool nested = false);
  virtual int RelationSetQuickScan(bool on, int propagate = 0);
  [[nodiscard]] virtual int RelationUpdate();
  // Reads the current record again once the write's frame holds the file, lets `change`
  // alter the buffer, then writes it: another writer's change that came while this one
  // waited for the file is kept, not overwritten by what was read before.
  [[nodiscard]] int RelationUpdate(const std::function<void()>& change);
  // The write of a form: the current record is written only while the file still holds
  // it as `asRead` (the buffer as the form read it), compared once the write's frame
  // holds the file. When another writer changed it meanwhile nothing is written,
  // `onFile` gets the record as the file holds it now, and error 28 is raised with the
  // platform's "Record Changed By Another Station".
  [[nodiscard]] virtual int RelationUpdateIfUnchanged(const std::vector<unsigned char>& asRead,
                                                      std::vector<unsigned char>& onFile);
  virtual void AddRelations();

  void RelationsSetup(FileAccessor& me, bool useLogout);
  void RelationDeferSetup();
  void RelationAddRelation(FileRelations& related, RelationMode updateMode, RelationMode deleteMode,
                           const KeyDesc& key);
  void RelationAddLinkFields(void* field, int width, void* relatedField, int relatedWidth);
  void RelationAddFile(FileRelations& related);

  static int instances();

 private:
  template <class F>
  void eachRelated(F f);
  int update(const std::function<void()>* change);
  unsigned long stamp_ = 0;
};

// Error 1 for a read of `file` that failed with the error the thread holds, through the
// relation object's accessor when there is one. Returns its level.
int throwReadError(const FileRelations* relation, const File& file);

// The window layer shows the wait cursor while a relation object deletes.
void setWaitCursorHook(std::function<void(bool on)> hook);

}  // namespace pf
