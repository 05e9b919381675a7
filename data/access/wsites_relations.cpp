/*
 * Websites relation object. It joins each site to its category row through CAT:CatKey, and its
 * tear-down ends its own accessor first.
 */
#include "data/access/wsites_relations.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

void WSitesRelations::RelationsTearDown() {
  auto& t = ThreadAccessObjects();
  steps::tearDownPair(*this, t.ownWSites, t.relateWSites);
}
void WSitesRelations::AddRelations() {
  RelationAddRelation(Relate_Category(), pf::RelationMode::None, pf::RelationMode::None, CAT_CatKey());
  RelationAddLinkFields(&WEB->CATEGORY, 25, &CAT->CATEGORY, 25);
}
