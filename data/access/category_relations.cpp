/*
 * Relation object for the Category file. It relates to the websites file's relation object, and
 * its tear-down ends its own accessor before itself.
 */
#include "data/access/category_relations.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

void CategoryRelations::RelationsTearDown() {
  auto& t = ThreadAccessObjects();
  steps::tearDownPair(*this, t.ownCategory, t.relateCategory);
}
void CategoryRelations::AddRelations() { RelationAddFile(Relate_WSites()); }
