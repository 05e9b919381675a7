// The steps every data file's accessor and relation object share (the access objects'
// own).
#pragma once

#include <initializer_list>
#include <memory>

#include "platform/classes/error_manager.h"
#include "platform/classes/file_accessor.h"
#include "platform/classes/file_relations.h"

namespace steps {

template <class A>
void setUp(A& a, const char* label, pf::File& file, void* buffer, const pf::FileDesc& desc, A*& publicRef) {
  a.INITIALIZED = false;
  a.BUFFER = {buffer, &desc, desc.bufferSize};
  a.FILENAMEVALUE = label;
  a.FileSetErrors(pf::AppErrors);
  a.FILE = &file;
  a.pf::FileAccessor::AccessorSetup();
  publicRef = &a;
}

template <class A>
void tearDown(A& a, A*& publicRef) {
  a.pf::FileAccessor::AccessorTearDown();
  publicRef = nullptr;
}

// The relation object's tear-down: its accessor's first, then its own.
template <class A, class R>
void tearDownPair(R& relation, std::unique_ptr<A>& ownAccessor, R*& publicRelation) {
  if (ownAccessor) ownAccessor->AccessorTearDown();
  relation.pf::FileRelations::RelationsTearDown();
  publicRelation = nullptr;
  ownAccessor.reset();
}

int firstUse(pf::FileAccessor& a, pf::UseKind kind, pf::File& file, std::initializer_list<const pf::KeyDesc*> keys);

}  // namespace steps
