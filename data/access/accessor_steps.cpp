/*
 * Shared first-use logic. Any use first makes sure the accessor is initialized, attaching its file
 * and adding its keys only once.
 */
#include "data/access/accessor_steps.h"

using pf::UseKind;
using pf::Level::Benign;

namespace steps {

int firstUse(pf::FileAccessor& a, UseKind kind, pf::File& file, std::initializer_list<const pf::KeyDesc*> keys) {
  // Any other kind of use first re-enters through the accessor's own override with Initialize. A
  // level other than Benign stops the use before the platform sees it.
  if (kind != UseKind::Initialize) {
    int level = a.AccessorFirstUse(UseKind::Initialize);
    if (level != Benign) return level;
  } else if (!a.INITIALIZED) {
    a.INUSEFILE = true;
    a.AccessorAttach(file, pf::AppErrors);
    a.CREATE = true;
    a.LOCKRECOVER = 10;
    for (const pf::KeyDesc* k : keys) a.FileAddKey(*k, k->name, false);
    a.INUSEFILE = false;
  }
  return a.pf::FileAccessor::AccessorFirstUse(kind);
}

}  // namespace steps
