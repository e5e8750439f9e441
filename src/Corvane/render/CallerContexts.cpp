/*
 * Stores page functions under caller numbers so that a later message can find and call them. A
 * number is drawn with NextCallerNo, used in Store, looked up with Find and ended by Remove or
 * DropContext.
 */
#include "render/CallerContexts.h"

#include <limits>

namespace render {

TCallerContextList& TCallerContextList::Get() {
  static TCallerContextList list;
  return list;
}

// The caller must hold m_; locking here would deadlock NextCallerNo.
bool TCallerContextList::Contains(std::int32_t callerNo) const {
  return entries_.count(callerNo) != 0;
}

std::int32_t TCallerContextList::NextCallerNo() {
  std::lock_guard lock(m_);
  // At most as many numbers are taken as there are entries, so a free one is always found.
  for (;;) {
    // The maximum is tested before adding, so the counter goes from 2147483647 to 1 without
    // overflowing.
    counter_ =
        counter_ == std::numeric_limits<std::int32_t>::max() || counter_ < 0 ? 1 : counter_ + 1;
    if (!Contains(counter_)) return counter_;
  }
}

void TCallerContextList::Store(TJsCallerContext entry) {
  std::lock_guard lock(m_);
  entries_[entry.CallerNo] = std::move(entry);
}

std::optional<TJsCallerContext> TCallerContextList::Find(std::int32_t callerNo) const {
  std::lock_guard lock(m_);
  auto it = entries_.find(callerNo);
  if (it == entries_.end()) return std::nullopt;
  // The copy holds its own references, so the function survives a Remove made while it runs.
  return it->second;
}

void TCallerContextList::Remove(std::int32_t callerNo) {
  // Declared before the guard, so it is destroyed after the unlock.
  TJsCallerContext dropped;  // released outside the lock
  std::lock_guard lock(m_);
  auto it = entries_.find(callerNo);
  if (it == entries_.end()) return;
  dropped = std::move(it->second);
  entries_.erase(it);
}

void TCallerContextList::DropContext(const CefRefPtr<CefV8Context>& context) {
  std::map<std::int32_t, TJsCallerContext> dropped;  // released outside the lock
  std::lock_guard lock(m_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.context && context && it->second.context->IsSame(context)) {
      // it++ moves on before the node is taken out, which would invalidate its iterator.
      dropped.insert(entries_.extract(it++));
    } else {
      ++it;
    }
  }
}

size_t TCallerContextList::Count() const {
  std::lock_guard lock(m_);
  return entries_.size();
}

}  // namespace render
