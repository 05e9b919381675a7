#include "platform/runtime/thread_context.h"

namespace pf {

void ThreadContext::releaseLocals() {
  // A destructor may itself touch another local; keep going until none is left.
  while (!order_.empty()) {
    std::type_index type = order_.back();
    order_.pop_back();
    auto it = slots_.find(type);
    if (it == slots_.end()) continue;
    std::shared_ptr<HolderBase> holder = std::move(it->second);
    slots_.erase(it);
    holder.reset();
  }
  slots_.clear();
}

}  // namespace pf
