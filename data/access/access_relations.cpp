/*
 * Relation object for the Access file. It relates to no other file, and its tear-down ends its
 * accessor before itself.
 */
#include "data/access/access_relations.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

void AccessRelations::RelationsTearDown() {
  auto& t = ThreadAccessObjects();
  steps::tearDownPair(*this, t.ownAccess, t.relateAccess);
}
void AccessRelations::AddRelations() {}
