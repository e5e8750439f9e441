#pragma once
// Records handed from one thread to a window by a posted message: the message carries an id
// into this table, never a heap address, so a message that arrives late (or twice, or forged
// by another program) finds nothing and is ignored. Each frame keeps one table and clears it
// when it goes away. Any thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace bridge {

template <typename T>
class TPendingTable {
 public:
  // Keeps the record and answers its id (never 0).
  std::uintptr_t Add(T record) {
    std::lock_guard lock(m_);
    do {
      ++last_;
    } while (last_ == 0 || records_.count(last_));
    records_.emplace(last_, std::move(record));
    return last_;
  }
  // Hands the record over; nullopt for an unknown id.
  std::optional<T> Take(std::uintptr_t id) {
    std::lock_guard lock(m_);
    auto it = records_.find(id);
    if (it == records_.end()) return std::nullopt;
    T record = std::move(it->second);
    records_.erase(it);
    return record;
  }
  void Clear() {
    std::map<std::uintptr_t, T> dropped;  // freed outside the lock
    std::lock_guard lock(m_);
    dropped.swap(records_);
  }
  size_t Size() {
    std::lock_guard lock(m_);
    return records_.size();
  }

 private:
  std::mutex m_;
  std::uintptr_t last_ = 0;
  std::map<std::uintptr_t, T> records_;
};

}  // namespace bridge
