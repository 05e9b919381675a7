/*
 * Websites file accessor. It takes the thread's WSites file and buffer through the shared steps,
 * adds the four website keys on first use, exposes the notes memo and clears a new record's flags.
 */
#include "data/access/wsites_accessor.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"
#include "platform/store/bind.h"

using pf::UseKind;

void WSitesAccessor::AccessorSetup() {
  auto& d = ThreadFiles();
  steps::setUp(*this, "WSites", d.wsites, &d.web, WSitesDesc(), ThreadAccessObjects().wsites);
}
void WSitesAccessor::AccessorTearDown() { steps::tearDown(*this, ThreadAccessObjects().wsites); }
int WSitesAccessor::AccessorFirstUse(UseKind kind) {
  return steps::firstUse(*this, kind, ThreadFiles().wsites,
                         {&WEB_KeyDescription(), &WEB_KeyWebsite(), &WEB_CategoryKey(), &WEB_VisitsKey()});
}
void WSitesAccessor::ExposeFields() {
  FileAccessor::ExposeFields();
  auto* rec = static_cast<WSitesRecord*>(BUFFER.address);
  // The SiteNotes memo is bound by name only after the platform's fields are exposed, and only
  // when a buffer is set.
  if (rec) pf::bind("WEB:SiteNotes", {pf::FieldType::Memo, &rec->SiteNotes, rec->SiteNotes.size});
}
void WSitesAccessor::PrimeNewRecord() {
  auto* rec = static_cast<WSitesRecord*>(BUFFER.address);
  if (rec) {
    rec->FAVOURITEYN = 0;
    rec->QZVT_YN = 0;
    rec->HIGHLIGHT = 0;
    rec->HIGHLIGHT2 = 0;
    rec->HIGHLIGHT3 = 0;
  }
  FileAccessor::PrimeNewRecord();
}
