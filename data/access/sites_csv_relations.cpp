/*
 * Relation object for the SitesCSV file. It relates to nothing, and its tear-down ends its
 * accessor before itself.
 */
#include "data/access/sites_csv_relations.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

void SitesCSVRelations::RelationsTearDown() {
  auto& t = ThreadAccessObjects();
  steps::tearDownPair(*this, t.ownSitesCSV, t.relateSitesCSV);
}
void SitesCSVRelations::AddRelations() {}
