#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/errors.h"

namespace pf {

// The per-thread context. Request/Response/VCRRequest are the values the procedures
// hand each other on one thread; other per-thread objects live in typed slots.
class ThreadContext {
 public:
  int number = 0;
  int stackSize = 0;  // as the starter asked; kept for the record
  std::string parameter;
  ErrorStatus errorStatus;
  std::uint8_t request = 0;     // GLO:Request
  std::uint8_t response = 0;    // GLO:Response
  std::int32_t vcrRequest = 0;  // GLO:VCRRequest

  // A per-thread object of type T, default-constructed on first use.
  template <class T>
  T& local() {
    auto it = slots_.find(std::type_index(typeid(T)));
    if (it == slots_.end()) {
      auto holder = std::make_shared<Holder<T>>();
      T* p = &holder->value;
      slots_.emplace(std::type_index(typeid(T)), std::move(holder));
      order_.push_back(std::type_index(typeid(T)));
      return *p;
    }
    return static_cast<Holder<T>*>(it->second.get())->value;
  }
  template <class T>
  bool hasLocal() const {
    return slots_.count(std::type_index(typeid(T))) != 0;
  }
  // Destroys the slots, newest first.
  void releaseLocals();

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  std::unordered_map<std::type_index, std::shared_ptr<HolderBase>> slots_;
  std::vector<std::type_index> order_;
};

}  // namespace pf
