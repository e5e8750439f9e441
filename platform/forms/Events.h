#pragma once
// A list of listeners for one kind of notification; several parts of a program may hook the
// same application event. Main thread only.
#include <functional>
#include <utility>
#include <vector>

namespace forms {

template <typename... Args>
class EventList {
 public:
  using Listener = std::function<void(Args...)>;
  // Returns an id for Remove.
  int Add(Listener listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void operator()(Args... args) const {
    const auto copy = listeners_;  // a listener may add or remove listeners
    for (const auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

}  // namespace forms
