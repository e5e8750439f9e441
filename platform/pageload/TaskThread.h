#pragma once
// A thread that runs posted tasks in order, and delayed tasks when they fall due. Used for the
// engine's I/O thread, its network threads and the render thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace pageload {

class TaskThread {
 public:
  using Task = std::function<void()>;
  TaskThread() = default;
  ~TaskThread();  // call Stop first; a running thread is left to the system
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  // Any thread. `first` runs on the new thread before any task.
  void Start(Task first = {});
  // Any thread. Runs the tasks already queued, then `last`, then ends the thread and joins it
  // (not from the thread itself).
  void Stop(Task last = {});
  // Any thread; false once the thread stops.
  bool Post(Task task);
  bool PostDelayed(Task task, int delayMs);
  bool IsCurrent() const { return std::this_thread::get_id() == id_; }
  bool Running() const { return thread_.joinable(); }

 private:
  void Run(Task first);
  std::thread thread_;
  std::thread::id id_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  std::multimap<std::chrono::steady_clock::time_point, Task> delayed_;
  bool stopping_ = false;
  bool accepting_ = false;
};

}  // namespace pageload
