/*
 * Keeps a file's accessor together with the relation objects of the files related to it.
 * RelationsSetup binds ME, and RelationAddRelation and RelationAddFile fill RELATIONS. Open, close
 * and quick-scan calls pass through eachRelated, which uses a process-wide call stamp so that each
 * related file is handled once per top-level call, even when relations lead in a circle. Writes go
 * through update, which wraps the accessor's write in a logout/commit frame when one can be had.
 * The open, close, quick-scan, write and delete calls return the program level while ME is null,
 * that is before RelationsSetup or after RelationsTearDown.
 */
#include "platform/classes/file_relations.h"

#include "platform/classes/error_manager.h"
#include "platform/classes/file_accessor.h"
#include "platform/core/errors.h"

namespace pf {

namespace {

// Counts the live relation objects for instances().
int relationCount = 0;
// Advanced once per top-level call. A file whose stamp_ already equals the caller's has been
// reached in this call.
unsigned long callStamp = 0;

std::function<void(bool)>& waitCursorHook() {
  static std::function<void(bool)> hook;
  return hook;
}

// Calls the hook only when the cursor's state changes. The destructor hides the cursor on any way
// out of the scope.
struct WaitCursor {
  bool on = false;
  void show() {
    if (!on && waitCursorHook()) waitCursorHook()(true);
    on = true;
  }
  void hide() {
    if (on && waitCursorHook()) waitCursorHook()(false);
    on = false;
  }
  ~WaitCursor() { hide(); }
};

}  // namespace

void setWaitCursorHook(std::function<void(bool on)> hook) { waitCursorHook() = std::move(hook); }

// Falls back to AppErrors when there is no accessor or it has no ERRORS, and to the file's own
// name when there is no accessor.
int throwReadError(const FileRelations* relation, const File& file) {
  const FileAccessor* accessor = relation ? relation->ME : nullptr;
  ErrorManager& errors = accessor && accessor->ERRORS ? *accessor->ERRORS : AppErrors;
  return errors.throwFile(Msg::RetrievalError, accessor ? accessor->FILENAMEVALUE : file.name());
}

FileRelations::FileRelations() { ++relationCount; }
FileRelations::~FileRelations() { --relationCount; }
int FileRelations::instances() { return relationCount; }

void FileRelations::RelationsSetup(FileAccessor& me, bool useLogout) {
  ME = &me;
  RELATIONS.clear();
  USELOGOUT = useLogout;
  LOGOUTTIMEOUT = 2;
}

void FileRelations::RelationDeferSetup() { DEFEREDRELATIONSDONE = false; }

void FileRelations::AddRelations() {}

void FileRelations::RelationAddRelation(FileRelations& related, RelationMode updateMode, RelationMode deleteMode,
                                        const KeyDesc& key) {
  Relation r;
  r.related = &related;
  r.hasModes = true;
  r.updateMode = updateMode;
  r.deleteMode = deleteMode;
  r.key = &key;
  RELATIONS.push_back(std::move(r));
}

// Link fields belong to the relation added last; before any relation is added they are dropped.
void FileRelations::RelationAddLinkFields(void* field, int width, void* relatedField, int relatedWidth) {
  if (RELATIONS.empty()) return;
  RELATIONS.back().links.push_back({field, width, relatedField, relatedWidth});
}

void FileRelations::RelationAddFile(FileRelations& related) {
  Relation r;
  r.related = &related;
  RELATIONS.push_back(std::move(r));
}

// Passes a call on to the related files not yet reached by the same call: relations
// that lead back to a file already handled stop there.
template <class F>
void FileRelations::eachRelated(F f) {
  for (auto& r : RELATIONS) {
    FileRelations* other = r.related;
    // Example: A relates to B, and B relates to A and C. A.RelationOpen() sets A's stamp to 7, and
    // B gets 7 before it runs. B then skips A because A already holds 7, and C gets 7 in turn.
    if (!other || other->stamp_ == stamp_) continue;
    other->stamp_ = stamp_;
    f(*other);
  }
}

int FileRelations::RelationOpen(bool nested) {
  // Nested calls keep the stamp their caller copied into them, so the whole chain shares one
  // value.
  if (!nested) stamp_ = ++callStamp;
  if (!ME) return Level::Program;
  int level = ME->FileOpen();
  // Only the top-level file is used physically here. Related files get just the logical open.
  if (level == Level::Benign && !nested) level = ME->AccessorFirstUse(UseKind::Use);
  // AddRelations runs once, before the relations are walked, even when the open failed.
  // RelationDeferSetup and RelationsTearDown clear the flag so that it runs again.
  if (!DEFEREDRELATIONSDONE) {
    DEFEREDRELATIONSDONE = true;
    AddRelations();
  }
  // A related file opens physically at its first use, which reports what goes wrong.
  eachRelated([](FileRelations& other) { (void)other.RelationOpen(true); });
  return level;
}

int FileRelations::RelationClose(bool nested) {
  if (!nested) stamp_ = ++callStamp;
  if (!ME) return Level::Program;
  int level = ME->FileClose();
  // Only this file's close level is returned; the related files' levels are dropped.
  eachRelated([](FileRelations& other) { other.RelationClose(true); });
  return level;
}

int FileRelations::RelationSetQuickScan(bool on, int propagate) {
  if (!ME) return Level::Program;
  // Always takes a new stamp. The lambda does not recurse, so only the directly related files are
  // switched.
  stamp_ = ++callStamp;
  ME->FileSetQuickScan(on);
  if (propagate)
    eachRelated([on](FileRelations& other) {
      if (other.ME) other.ME->FileSetQuickScan(on);
    });
  return Level::Benign;
}

int FileRelations::RelationUpdate() { return update(nullptr); }

int FileRelations::RelationUpdate(const std::function<void()>& change) { return update(&change); }

int FileRelations::RelationUpdateIfUnchanged(const std::vector<unsigned char>& asRead,
                                             std::vector<unsigned char>& onFile) {
  // Cleared first, so onFile holds a record only when putIfUnchanged puts one there.
  onFile.clear();
  if (!ME) return Level::Program;
  int level = ME->AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  if (ME->FILE->putIfUnchanged(asRead, onFile) == Err::None) return Level::Benign;
  return ME->FileThrowMessage(Msg::PutError, {});
}

int FileRelations::update(const std::function<void()>* change) {
  if (!ME) return Level::Program;
  File* f = ME->FILE;
  int level = ME->AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  // A frame only when one can be had; the write's message comes after the frame ends,
  // because a message box waits and no frame may stay open across a wait.
  bool framed = USELOGOUT && f && !f->readOnly() && !f->inTransaction() && f->logout() == Err::None;
  if (change) {
    // Reads the record again inside the frame, so that `change` works on what the file holds now.
    if (f->get(f->position()) != Err::None) {
      // The thread's error is taken before the rollback and set back afterwards with the file
      // name, so the message names the read's failure.
      Err code = errorcode();
      // The read's error is the one to report, whatever the rollback answers.
      if (framed) (void)f->rollback();
      setError(code, f->name());
      return ME->FileThrowMessage(Msg::PutError, {});
    }
    (*change)();
  }
  // Unframed, FileUpdate raises its own message.
  if (!framed) return ME->FileUpdate();
  // The quiet write keeps every message until the frame is committed or rolled back.
  level = ME->FileUpdateQuiet();
  if (level == Level::Benign) {
    if (f->commit() == Err::None) return level;
    Err code = errorcode();
    (void)f->rollback();  // the commit's error is the one to report
    setError(code, f->name());
    return ME->FileThrowMessage(Msg::PutError, {});
  }
  Err code = errorcode();
  (void)f->rollback();  // the write's error is the one to report
  setError(code, f->name());
  // Raises the error that the quiet write left pending.
  return ME->FileThrowError();
}

int FileRelations::RelationDelete(bool ask) {
  if (!ME) return Level::Program;
  int level = ME->AccessorFirstUse(UseKind::Use);
  if (level != Level::Benign) return level;
  // Asks only when there is an error manager. Any answer other than Benign ends with Cancel and
  // nothing deleted.
  if (ask && ME->ERRORS) {
    ME->ERRORS->setFile(ME->FILENAMEVALUE);
    if (ME->ERRORS->throwError(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;
  }
  WaitCursor cursor;
  cursor.show();
  // False because the question, if any, was already asked above.
  level = ME->FileDeleteRecord(false);
  cursor.hide();
  // A pending delete error is raised through FileThrowError only after the cursor is hidden.
  if (level == Level::Notify && ME->pendingError() == Msg::DeleteError) return ME->FileThrowError();
  return level;
}

// With ME cleared, later calls return the program level until RelationsSetup runs again.
void FileRelations::RelationsTearDown() {
  RELATIONS.clear();
  DEFEREDRELATIONSDONE = false;
  ME = nullptr;
}

}  // namespace pf
