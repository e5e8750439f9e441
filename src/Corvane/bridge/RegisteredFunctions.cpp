/*
 * Maps page function names to caller numbers, host by host, in two independent lists. Each entry
 * carries a listed flag and its names, which change separately: unlisting hides names, forgetting
 * clears them, dropping deletes the entry. WithOwner searches from the newest entry back, under
 * the same lock the edits take.
 */
#include "bridge/RegisteredFunctions.h"

#include <algorithm>

namespace bridge {

TRegisteredFunctions& TRegisteredFunctions::Get() {
  static TRegisteredFunctions list;
  return list;
}

TRegisteredFunctions& TRegisteredFunctions::WebCoreSinks() {
  static TRegisteredFunctions list;
  return list;
}

// Takes no lock itself, so callers hold m_. The pointer goes into frames_ and may dangle once an
// entry is added or erased.
TRegisteredFunctions::Entry* TRegisteredFunctions::Find(IPageHost* frame) {
  for (Entry& e : frames_)
    if (e.frame == frame) return &e;
  return nullptr;
}

void TRegisteredFunctions::AddFrame(IPageHost* frame) {
  std::lock_guard lock(m_);
  if (Entry* e = Find(frame)) {
    e->listed = true;
  } else {
    frames_.push_back({frame, true, {}});
  }
}

void TRegisteredFunctions::RemoveFrame(IPageHost* frame) {
  std::lock_guard lock(m_);
  if (Entry* e = Find(frame)) e->listed = false;
}

void TRegisteredFunctions::Drop(IPageHost* frame) {
  std::lock_guard lock(m_);
  frames_.erase(std::remove_if(frames_.begin(), frames_.end(),
                               [&](const Entry& e) { return e.frame == frame; }),
                frames_.end());
}

bool TRegisteredFunctions::Contains(IPageHost* frame) {
  std::lock_guard lock(m_);
  const Entry* e = Find(frame);
  return e && e->listed;
}

bool TRegisteredFunctions::Register(IPageHost* frame, const std::string& name,
                                    std::int32_t callerNo) {
  std::lock_guard lock(m_);
  Entry* e = Find(frame);
  // A host may register before AddFrame: its entry starts unlisted, and AddFrame later lists it in
  // place with its names kept.
  if (!e) e = &frames_.emplace_back(Entry{frame, false, {}});
  return e->names.insert_or_assign(name, callerNo).second;
}

void TRegisteredFunctions::Forget(IPageHost* frame) {
  std::lock_guard lock(m_);
  if (Entry* e = Find(frame)) e->names.clear();
}

bool TRegisteredFunctions::WithOwner(const std::string& name,
                                     const std::function<void(IPageHost&, std::int32_t)>& f) {
  std::lock_guard lock(m_);
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    if (!it->listed) continue;
    auto found = it->names.find(name);
    if (found == it->names.end()) continue;
    // Number 0 ends the search; older hosts with the same name are not tried.
    if (found->second == 0) return false;
    f(*it->frame, found->second);
    return true;
  }
  return false;
}

}  // namespace bridge
