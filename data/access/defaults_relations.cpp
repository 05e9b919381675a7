/*
 * Relation object for the Defaults file. It has no relations, and its tear-down removes its
 * accessor first.
 */
#include "data/access/defaults_relations.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"

void DefaultsRelations::RelationsTearDown() {
  auto& t = ThreadAccessObjects();
  steps::tearDownPair(*this, t.ownDefaults, t.relateDefaults);
}
void DefaultsRelations::AddRelations() {}
