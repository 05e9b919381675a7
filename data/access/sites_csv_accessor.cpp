/*
 * Connects the SitesCSV accessor to this thread's SitesCSV file and record buffer through the
 * shared steps. The first use passes no keys, since the CSV file's description declares none.
 */
#include "data/access/sites_csv_accessor.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

using pf::UseKind;

void SitesCSVAccessor::AccessorSetup() {
  auto& d = ThreadFiles();
  steps::setUp(*this, "SitesCSV", d.sitescsv, &d.csv, SitesCSVDesc(), ThreadAccessObjects().sitescsv);
}
void SitesCSVAccessor::AccessorTearDown() { steps::tearDown(*this, ThreadAccessObjects().sitescsv); }
int SitesCSVAccessor::AccessorFirstUse(UseKind kind) {
  return steps::firstUse(*this, kind, ThreadFiles().sitescsv, {});
}
