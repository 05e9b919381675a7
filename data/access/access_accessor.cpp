/*
 * Connects the Access file's accessor to this thread's Access file and record buffer through the
 * shared steps. Its first use adds no keys.
 */
#include "data/access/access_accessor.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

using pf::UseKind;

void AccessAccessor::AccessorSetup() {
  auto& d = ThreadFiles();
  steps::setUp(*this, "Access", d.access, &d.acc, AccessDesc(), ThreadAccessObjects().access);
}
void AccessAccessor::AccessorTearDown() { steps::tearDown(*this, ThreadAccessObjects().access); }
int AccessAccessor::AccessorFirstUse(UseKind kind) { return steps::firstUse(*this, kind, ThreadFiles().access, {}); }
