#include "data/access/category_accessor.h"

#include "data/access/accessor_steps.h"
#include "data/access/thread_access.h"
#include "platform/runtime/runtime.h"

using pf::UseKind;

void CategoryAccessor::AccessorSetup() {
  auto& d = ThreadFiles();
  steps::setUp(*this, "Category", d.category, &d.cat, CategoryDesc(), ThreadAccessObjects().category);
}
void CategoryAccessor::AccessorTearDown() { steps::tearDown(*this, ThreadAccessObjects().category); }
int CategoryAccessor::AccessorFirstUse(UseKind kind) {
  return steps::firstUse(*this, kind, ThreadFiles().category, {&CAT_CatKey()});
}
pf::Err CategoryAccessor::FileCreate() {
  pf::Err err = FileAccessor::FileCreate();
  if (err != pf::Err::None) return err;
  // Its own buffer, so the thread's CAT record is left as it was.
  CategoryRecord rec;
  pf::File file(CategoryDesc(), &rec);
  err = file.open();
  for (const char* name : {AllCategories, DefaultCategory}) {
    if (err != pf::Err::None) break;
    rec.CATEGORY = name;
    err = file.add();
  }
  if (err != pf::Err::None) {
    pf::Err code = pf::errorcode();
    // The file half made goes; the error to report is the one that stopped it.
    (void)file.close();
    (void)pf::removeFile(file.name());
    pf::setError(code, file.name());
    return code;
  }
  return file.close();
}
