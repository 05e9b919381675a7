// One program thread's access objects: made when the thread starts and destroyed when
// it ends.
#pragma once

#include <memory>

#include "data/access/access_accessor.h"
#include "data/access/access_relations.h"
#include "data/access/category_accessor.h"
#include "data/access/category_relations.h"
#include "data/access/defaults_accessor.h"
#include "data/access/defaults_relations.h"
#include "data/access/sites_csv_accessor.h"
#include "data/access/sites_csv_relations.h"
#include "data/access/wsites_accessor.h"
#include "data/access/wsites_relations.h"
#include "data/dictionary.h"

// One thread's objects: owning references, and the public references procedures use.
struct ThreadAccess {
  std::unique_ptr<WSitesAccessor> ownWSites;
  std::unique_ptr<DefaultsAccessor> ownDefaults;
  std::unique_ptr<AccessAccessor> ownAccess;
  std::unique_ptr<CategoryAccessor> ownCategory;
  std::unique_ptr<SitesCSVAccessor> ownSitesCSV;
  std::unique_ptr<WSitesRelations> ownRelateWSites;
  std::unique_ptr<DefaultsRelations> ownRelateDefaults;
  std::unique_ptr<AccessRelations> ownRelateAccess;
  std::unique_ptr<CategoryRelations> ownRelateCategory;
  std::unique_ptr<SitesCSVRelations> ownRelateSitesCSV;

  WSitesAccessor* wsites = nullptr;
  DefaultsAccessor* defaults = nullptr;
  AccessAccessor* access = nullptr;
  CategoryAccessor* category = nullptr;
  SitesCSVAccessor* sitescsv = nullptr;
  WSitesRelations* relateWSites = nullptr;
  DefaultsRelations* relateDefaults = nullptr;
  AccessRelations* relateAccess = nullptr;
  CategoryRelations* relateCategory = nullptr;
  SitesCSVRelations* relateSitesCSV = nullptr;
};

// The calling thread's objects.
ThreadAccess& ThreadAccessObjects();
bool HasThreadAccess();

void CreateAllAccess();
void InitAllAccess();
void KillAllAccess();
void MakeThreadAccess();  // CreateAllAccess, then InitAllAccess
void FreeThreadAccess();  // KillAllAccess

// The calling thread's public references; std::logic_error before MakeThreadAccess.
WSitesAccessor& Access_WSites();
DefaultsAccessor& Access_Defaults();
AccessAccessor& Access_Access();
CategoryAccessor& Access_Category();
SitesCSVAccessor& Access_SitesCSV();
WSitesRelations& Relate_WSites();
DefaultsRelations& Relate_Defaults();
AccessRelations& Relate_Access();
CategoryRelations& Relate_Category();
SitesCSVRelations& Relate_SitesCSV();
