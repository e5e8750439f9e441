#include "TaskThread.h"

#include "Win/BoundaryGuard.h"

namespace pageload {
namespace {

// A task is client code (handlers, page natives); what it throws must not end the process
// through the thread's entry point, nor stop the tasks queued after it.
void RunGuarded(const TaskThread::Task& task) { win::GuardedVoid("engine task", task); }

}  // namespace

// Without an explicit Stop (the process is ending without engine shutdown) the thread is left
// to the system: joining under the loader lock would never return.
TaskThread::~TaskThread() {
  if (thread_.joinable()) thread_.detach();
}

void TaskThread::Start(Task first) {
  std::lock_guard lock(m_);
  if (thread_.joinable()) return;
  stopping_ = false;
  accepting_ = true;
  // The new thread waits for this lock before running anything, so id_ is set first.
  thread_ = std::thread([this, first = std::move(first)] {
    win::GuardedVoid("engine task thread", [&] { Run(first); });
  });
  id_ = thread_.get_id();
}

void TaskThread::Stop(Task last) {
  {
    std::lock_guard lock(m_);
    if (!thread_.joinable() || stopping_) return;
    if (last) tasks_.push_back(std::move(last));
    stopping_ = true;
    accepting_ = false;
  }
  cv_.notify_all();
  if (IsCurrent()) {
    thread_.detach();
  } else {
    thread_.join();
  }
  std::lock_guard lock(m_);
  delayed_.clear();
  id_ = {};
}

bool TaskThread::Post(Task task) {
  {
    std::lock_guard lock(m_);
    if (!accepting_) return false;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
  return true;
}

bool TaskThread::PostDelayed(Task task, int delayMs) {
  {
    std::lock_guard lock(m_);
    if (!accepting_) return false;
    delayed_.emplace(
        std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs),
        std::move(task));
  }
  cv_.notify_one();
  return true;
}

void TaskThread::Run(Task first) {
  {
    std::lock_guard started(m_);  // Start holds it until id_ is recorded
  }
  if (first) RunGuarded(first);
  std::unique_lock lock(m_);
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    while (!stopping_ && !delayed_.empty() && delayed_.begin()->first <= now) {
      tasks_.push_back(std::move(delayed_.begin()->second));
      delayed_.erase(delayed_.begin());
    }
    if (!tasks_.empty()) {
      Task t = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      RunGuarded(t);
      t = nullptr;  // captured references die outside the lock
      lock.lock();
      continue;
    }
    if (stopping_) break;
    if (delayed_.empty()) {
      cv_.wait(lock);
    } else {
      cv_.wait_until(lock, delayed_.begin()->first);
    }
  }
}

}  // namespace pageload
