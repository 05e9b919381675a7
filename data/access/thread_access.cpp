/*
 * Builds, sets up and destroys one thread's accessors and relation objects, kept in a per-thread
 * ThreadAccess beside its DataFiles. CreateAllAccess makes the owned objects and the public
 * relation references. InitAllAccess sets each accessor up, which publishes it, and hands it to
 * its relation object. KillAllAccess tears each relation object down, which takes its accessor
 * with it. The Access_ and Relate_ lookups read only the public references, so they throw while
 * those are empty.
 */
#include "data/access/thread_access.h"

#include <stdexcept>
#include <string>

#include "platform/runtime/runtime.h"

namespace {

template <class T>
T& checked(T* p, const char* what) {
  // A null pointer means the object was never made or set up on this thread, or has been torn
  // down. The message names the file.
  if (!p) throw std::logic_error(std::string(what) + " used before MakeThreadAccess");
  return *p;
}

}  // namespace

ThreadAccess& ThreadAccessObjects() {
  // The files first, so that they outlive the objects that use them.
  if (!pf::ctx().hasLocal<ThreadAccess>()) ThreadFiles();
  return pf::ctx().local<ThreadAccess>();
}

bool HasThreadAccess() {
  // hasLocal is checked first, so asking never creates the thread's objects. The result is true
  // from CreateAllAccess until KillAllAccess.
  return pf::ctx().hasLocal<ThreadAccess>() && ThreadAccessObjects().ownRelateWSites != nullptr;
}

void CreateAllAccess() {
  auto& t = ThreadAccessObjects();
  if (t.ownRelateWSites) return;
  t.ownWSites = std::make_unique<WSitesAccessor>();
  t.ownRelateWSites = std::make_unique<WSitesRelations>();
  t.ownRelateWSites->RelationDeferSetup();
  t.ownDefaults = std::make_unique<DefaultsAccessor>();
  t.ownRelateDefaults = std::make_unique<DefaultsRelations>();
  t.ownRelateDefaults->RelationDeferSetup();
  t.ownAccess = std::make_unique<AccessAccessor>();
  t.ownRelateAccess = std::make_unique<AccessRelations>();
  t.ownRelateAccess->RelationDeferSetup();
  t.ownCategory = std::make_unique<CategoryAccessor>();
  t.ownRelateCategory = std::make_unique<CategoryRelations>();
  t.ownRelateCategory->RelationDeferSetup();
  t.ownSitesCSV = std::make_unique<SitesCSVAccessor>();
  t.ownRelateSitesCSV = std::make_unique<SitesCSVRelations>();
  t.ownRelateSitesCSV->RelationDeferSetup();

  // All five public relation references are set before any setup. That way Relate_Category and
  // Relate_WSites, which the two relation objects' AddRelations call, both resolve.
  t.relateWSites = t.ownRelateWSites.get();
  t.relateDefaults = t.ownRelateDefaults.get();
  t.relateAccess = t.ownRelateAccess.get();
  t.relateCategory = t.ownRelateCategory.get();
  t.relateSitesCSV = t.ownRelateSitesCSV.get();
}

void InitAllAccess() {
  auto& t = ThreadAccessObjects();
  if (!t.ownRelateWSites) return;
  // Each accessor is set up, filling its public reference, before its relation object is set up
  // with it.
  t.ownWSites->AccessorSetup();
  t.ownRelateWSites->RelationsSetup(*t.ownWSites, true);
  t.ownDefaults->AccessorSetup();
  t.ownRelateDefaults->RelationsSetup(*t.ownDefaults, true);
  t.ownAccess->AccessorSetup();
  t.ownRelateAccess->RelationsSetup(*t.ownAccess, true);
  t.ownCategory->AccessorSetup();
  t.ownRelateCategory->RelationsSetup(*t.ownCategory, true);
  t.ownSitesCSV->AccessorSetup();
  t.ownRelateSitesCSV->RelationsSetup(*t.ownSitesCSV, true);
}

void KillAllAccess() {
  // A thread that never made its objects returns here instead of going through
  // ThreadAccessObjects.
  if (!pf::ctx().hasLocal<ThreadAccess>()) return;
  auto& t = ThreadAccessObjects();
  auto kill = [](auto& relation) {
    if (!relation) return;
    // The relation's tear-down ends and frees its accessor and clears its public reference. The
    // reset then frees the relation, so CreateAllAccess can build again.
    relation->RelationsTearDown();
    relation.reset();
  };
  kill(t.ownRelateWSites);
  kill(t.ownRelateDefaults);
  kill(t.ownRelateAccess);
  kill(t.ownRelateCategory);
  kill(t.ownRelateSitesCSV);
}

void MakeThreadAccess() {
  CreateAllAccess();
  InitAllAccess();
}

void FreeThreadAccess() { KillAllAccess(); }

WSitesAccessor& Access_WSites() { return checked(ThreadAccessObjects().wsites, "WSites"); }
DefaultsAccessor& Access_Defaults() { return checked(ThreadAccessObjects().defaults, "Defaults"); }
AccessAccessor& Access_Access() { return checked(ThreadAccessObjects().access, "Access"); }
CategoryAccessor& Access_Category() { return checked(ThreadAccessObjects().category, "Category"); }
SitesCSVAccessor& Access_SitesCSV() { return checked(ThreadAccessObjects().sitescsv, "SitesCSV"); }
WSitesRelations& Relate_WSites() { return checked(ThreadAccessObjects().relateWSites, "WSites"); }
DefaultsRelations& Relate_Defaults() { return checked(ThreadAccessObjects().relateDefaults, "Defaults"); }
AccessRelations& Relate_Access() { return checked(ThreadAccessObjects().relateAccess, "Access"); }
CategoryRelations& Relate_Category() { return checked(ThreadAccessObjects().relateCategory, "Category"); }
SitesCSVRelations& Relate_SitesCSV() { return checked(ThreadAccessObjects().relateSitesCSV, "SitesCSV"); }
