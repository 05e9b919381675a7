/*
 * Connects the Defaults accessor to this thread's Defaults file and buffer through the shared
 * steps, with no keys. It also adds a record-number limit to the platform's field check.
 */
#include "data/access/defaults_accessor.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"
#include "platform/classes/error_manager.h"

using pf::UseKind;
using pf::Level::Benign;

void DefaultsAccessor::AccessorSetup() {
  auto& d = ThreadFiles();
  steps::setUp(*this, "Defaults", d.defaults, &d.pref, DefaultsDesc(), ThreadAccessObjects().defaults);
}
void DefaultsAccessor::AccessorTearDown() { steps::tearDown(*this, ThreadAccessObjects().defaults); }
int DefaultsAccessor::AccessorFirstUse(UseKind kind) {
  return steps::firstUse(*this, kind, ThreadFiles().defaults, {});
}
int DefaultsAccessor::CheckFieldValue(int field, bool report) {
  int level = FileAccessor::CheckFieldValue(field, report);
  // Field 1 is judged by the buffer's RECORDNUMBER. A value of 2 or more turns the level into
  // Notify, and with report that raises the range error showing 0 .. 1.
  if (field == 1) {
    if (ERRORS) ERRORS->setField("PREF:RecordNumber");
    auto* rec = static_cast<DefaultsRecord*>(BUFFER.address);
    if (rec && rec->RECORDNUMBER > 1) level = pf::Level::Notify;
  }
  if (level != Benign && report) return ThrowMessage(pf::Msg::RangeError, "0 .. 1");
  return level;
}
