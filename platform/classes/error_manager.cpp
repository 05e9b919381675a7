/*
 * Holds the numbered message table used to report errors, together with the values that fill the
 * %-names in its texts. throwError looks up an entry, substitutes the names, and shows the text in
 * a way that depends on the entry's level. It returns a level from the user's answer or ends the
 * program. The file, field and message values belong to the single AppErrors object. The
 * procedure-name stack, by contrast, is kept per thread through ctx().local, so each thread
 * reports its own innermost procedure.
 */
#include "platform/classes/error_manager.h"
#include "platform/classes/procedure_failed.h"

#include <cstdio>

#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"

namespace pf {

// Built at static initialization, with the standard table already loaded by its constructor.
ErrorManager AppErrors;

namespace {

// Kept on each program thread: the names of the procedures running on it, innermost last.
struct ProcedureNames {
  // Used as a stack: the innermost procedure is the last name.
  std::vector<std::string> names;
};

// The standard table is built once, on first use. init copies it into table_, so addEntry changes
// only the copy.
const std::vector<ErrorEntry>& standardTable() {
  static const std::vector<ErrorEntry> table = {
      {Msg::RetrievalError, Level::Notify, "Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous "
       "window."},
      {Msg::AccessDenied, Level::Notify, "Access Denied", "Could not get write access to %File so trying read-only."},
      {Msg::InsertError, Level::Notify, "Record Insert Error",
       "An error was experienced during the creation of a record.|File: %File|Error: %ErrorText."},
      {Msg::ConfirmCancel, Level::User, "Changes will be lost!", "Are you sure you want to cancel?"},
      {Msg::ConfirmDelete, Level::User, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
      {Msg::CreateError, Level::Fatal, "File Creation Error", "Error: (%ErrorText) creating %File."},
      {Msg::DeleteError, Level::Notify, "Record was not deleted",
       "An error (%ErrorText) was experienced when deleting a record from the %File file."},
      {Msg::DeleteIllegal, Level::Notify, "Invalid Request", "This form cannot be used to delete a record"},
      {Msg::RangeError, Level::Notify, "Range Error", "The value of %Field must be in range %Message."},
      {Msg::FileLoadError, Level::Notify, "File Load Error", "%File File Load Error.  Error: %ErrorText."},
      {Msg::InsertIllegal, Level::Notify, "Invalid Request", "This form cannot be used to insert a record"},
      {Msg::OpenError, Level::Fatal, "File Access Error", "File %File could not be opened.  Error: %ErrorText."},
      {Msg::PutError, Level::Notify, "Record was not updated",
       "An error (%ErrorText) was experienced when making changes to the %File file."},
      {Msg::RebuildError, Level::Fatal, "Key was not built", "Error: (%ErrorText) repairing key for %File."},
      {Msg::RebuildKey, Level::Notify, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
      {Msg::RecordHeld, Level::Notify, "Record not read",
       "A record held by another station was encountered reading from the %File file."},
      {Msg::SaveRecord, Level::User, "Save Record", "Do you want to save the changes to this record?"},
      {Msg::UseError, Level::Program, "File Usage Error", "Attempt to use file (%File) before it was opened"},
      {Msg::NoRecords, Level::Notify, "No Records", "There are no records available to process."},
  };
  return table;
}

// endProgram never returns normally: if endAllThreads does return, the throw unwinds the caller.
[[noreturn]] void endProgram() {
  endAllThreads();
  throw ProgramEnded{};  // off any program thread endAllThreads returns
}

}  // namespace

ErrorManager::ErrorManager() { init(); }

// Entries added with addEntry are dropped, and the standard table is restored.
void ErrorManager::init() {
  table_.clear();
  for (const auto& e : standardTable()) table_[e.id] = e;
  file_.clear();
  field_.clear();
  message_.clear();
}

// Unlike init, this keeps the table and clears only the substitution values.
void ErrorManager::kill() {
  file_.clear();
  field_.clear();
  message_.clear();
}

void ErrorManager::setProcedureName(const std::string& name) {
  auto& names = ctx().local<ProcedureNames>().names;
  // An empty name pops the stack; popping an empty stack does nothing.
  if (name.empty()) {
    if (!names.empty()) names.pop_back();
  } else {
    names.push_back(name);
  }
}

std::string ErrorManager::procedureName() const {
  // A thread that never pushed a name gets an empty name.
  if (!ctx().hasLocal<ProcedureNames>()) return {};
  const auto& names = ctx().local<ProcedureNames>().names;
  return names.empty() ? std::string() : names.back();
}

void ErrorManager::setFile(const std::string& name) { file_ = name; }
void ErrorManager::setField(const std::string& name) { field_ = name; }
void ErrorManager::setMessage(const std::string& text) { message_ = text; }

std::string ErrorManager::substitute(const std::string& text) const {
  // One pass, longest names first; inserted values are never scanned again, so a file
  // name holding "%Field" stays as it is.
  struct Name {
    const char* name;
    std::string value;
  };
  // Every value is computed on each call, including the text and number of the thread's current
  // error code. At each '%', the first name that matches is used.
  const Name names[] = {
      {"%ErrorText", errorText(errorcode())},
      {"%ErrorCode", std::to_string(errorNumber(errorcode()))},
      {"%Procedure", procedureName()},
      {"%Message", message_},
      {"%Field", field_},
      {"%File", file_},
  };
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '%') {
      for (const auto& n : names) {
        std::string_view key(n.name);
        if (text.compare(i, key.size(), key) == 0) {
          out += n.value;
          i += key.size();
          replaced = true;
          break;
        }
      }
    }
    // Any other text, including an unknown name such as "%X", is copied unchanged. Example:
    // "Error: (%ErrorText) creating %File." with file_ "A.DAT" ends in "creating A.DAT.".
    if (!replaced) out += text[i++];
  }
  return out;
}

// The pointer refers into table_ and holds only until init clears the table.
const ErrorEntry* ErrorManager::entry(int id) const {
  auto it = table_.find(id);
  return it == table_.end() ? nullptr : &it->second;
}

// An entry with an existing id replaces the old one.
void ErrorManager::addEntry(const ErrorEntry& e) { table_[e.id] = e; }

int ErrorManager::throwError(int id) {
  const ErrorEntry* e = entry(id);
  if (!e) {
    // A number missing from the table is the program's own fault: say so, go on.
    pf::message("Unknown error number " + std::to_string(id) + " in " + procedureName(), {}, Icon::Exclamation);
    return Level::Program;
  }
  std::string text = substitute(e->text);
  switch (e->level) {
    // A benign entry is not shown at all.
    case Level::Benign: return Level::Benign;
    case Level::User: {
      if (id == Msg::SaveRecord) {
        // Yes, No or Cancel, with Cancel as the default (button 3). Closing the box counts as
        // Cancel.
        switch (pf::message(text, e->title, Icon::Question, "&Yes|&No|&Cancel", 3)) {
          case 1: return Level::Benign;
          case 2: return Level::User;
          default: return Level::Cancel;
        }
      }
      // Yes is button 1 and the default; any other answer gives Cancel.
      return pf::message(text, e->title, Icon::Question, "&Yes|&No", 1) == 1 ? Level::Benign : Level::Cancel;
    }
    case Level::Fatal: {
      const ErrorStatus& status = currentErrorStatus();
      // Extra detail from the error status goes only to stderr; the message box shows the text
      // alone.
      if (!status.extra.empty())
        std::fprintf(stderr, "%s: %s (%s)\n", e->title.c_str(), text.c_str(), status.extra.c_str());
      pf::message(text + "  Press OK to end this application", e->title, Icon::Hand);
      endProgram();
    }
    case Level::Program:
    case Level::Cancel:
    case Level::Notify:
    // Levels Program, Cancel and Notify, and any unknown level, are shown with an exclamation icon
    // and return the entry's own level.
    default: pf::message(text, e->title, Icon::Exclamation); return e->level;
  }
}

int ErrorManager::throwFile(int id, const std::string& file) {
  // The value stays set for later messages until it is changed or kill clears it.
  setFile(file);
  return throwError(id);
}

int ErrorManager::throwMessage(int id, const std::string& message) {
  setMessage(message);
  return throwError(id);
}

void ErrorManager::threadFailed(std::exception_ptr failure) {
  std::string text;
  // Rethrowing the stored exception lets each kind of failure be caught and described.
  try {
    std::rethrow_exception(failure);
  } catch (const ProcedureFailed& f) {
    text = "An error has ended " + f.procedure + ":|" + f.cause;
  } catch (const std::exception& e) {
    text = "An error has ended a program thread:|" + std::string(e.what());
  } catch (...) {
    text = "An error has ended a program thread.";
  }
  stopBox(text);
}

int ErrorManager::message(int id, const std::string& buttons, int defaultButton) {
  const ErrorEntry* e = entry(id);
  // An unknown id shows nothing and returns the default button as if it had been chosen.
  if (!e) return defaultButton;
  return pf::message(substitute(e->text), e->title, Icon::Question, buttons, defaultButton);
}

}  // namespace pf
