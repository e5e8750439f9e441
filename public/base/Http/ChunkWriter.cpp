#include "Http/ChunkWriter.h"

#include <stdexcept>

#include "Http/HttpTransport.h"
#include "Win/BoundaryGuard.h"

namespace http {

namespace {
// Enough for the reads to run ahead of a slow write.
constexpr int kBuffers = 4;
}  // namespace

ChunkWriter::ChunkWriter(HANDLE file, size_t bufferSize, int64_t position, FlushPolicy flush,
                         std::function<void(int64_t)> onDurable)
    : file_(file),
      flush_(flush),
      onDurable_(std::move(onDurable)),
      buffers_(kBuffers, std::vector<char>(bufferSize)),
      position_(position),
      flushedAt_(position) {
  for (auto& b : buffers_) free_.push_back(&b);
  // An exception must not unwind out of a thread's start routine; it ends the writing instead.
  writer_ = std::thread([this] {
    if (!win::GuardedVoid("download writer thread", [this] { Write(); })) {
      std::lock_guard guard(lock_);
      Failed(L"写文件失败!");
      writerEnded_ = true;
      changed_.notify_all();
    }
  });
  if (flush_.every > 0) {
    flusher_ = std::thread([this] {
      if (!win::GuardedVoid("download flush thread", [this] { Flush(); })) {
        std::lock_guard guard(lock_);
        Failed(L"写文件失败!");
        changed_.notify_all();
      }
    });
  }
}

ChunkWriter::~ChunkWriter() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  flushWake_.notify_all();
  writer_.join();
  if (flusher_.joinable()) flusher_.join();
}

void ChunkWriter::Failed(std::wstring error) {
  if (error_.empty()) error_ = std::move(error);
  flushWake_.notify_all();
}

std::vector<char>& ChunkWriter::Acquire() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return !free_.empty() || writerEnded_; });
  if (free_.empty()) throw std::runtime_error("the download's writer thread has ended");
  acquired_ = free_.back();
  free_.pop_back();
  return *acquired_;
}

bool ChunkWriter::Submit(size_t size) {
  {
    std::lock_guard guard(lock_);
    queue_.push_back({acquired_, size});
    acquired_ = nullptr;
    if (!error_.empty()) return false;
  }
  changed_.notify_all();
  return true;
}

bool ChunkWriter::Drain() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return (queue_.empty() && !busy_) || !error_.empty(); });
  return error_.empty();
}

std::wstring ChunkWriter::Error() {
  std::lock_guard guard(lock_);
  return error_;
}

void ChunkWriter::Write() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping with nothing left
    const Chunk chunk = queue_.front();
    queue_.pop_front();
    const bool failed = !error_.empty();
    busy_ = true;
    guard.unlock();

    // After a failure the rest is only given back. A chunk whose writing throws (no memory)
    // fails the transfer like a failed write, and its buffer still goes back, so the reading
    // thread never waits for it forever.
    std::wstring error;
    DWORD written = 0;
    if (!failed && !win::GuardedVoid("ChunkWriter", [&] {
          error = WriteChunk(*chunk.buffer, chunk.size, written);
        })) {
      error = L"写文件失败";
    }

    guard.lock();
    if (!error.empty()) Failed(std::move(error));
    if (!failed && error_.empty()) {
      position_ += written;
      // The flushing thread wakes once for enough new bytes, not for every chunk.
      if (flush_.every > 0 && !flushDue_ && position_ - flushedAt_ >= flush_.every) {
        flushDue_ = true;
        flushWake_.notify_one();
      }
    }
    free_.push_back(chunk.buffer);
    busy_ = false;
    changed_.notify_all();
  }
}

std::wstring ChunkWriter::WriteChunk(const std::vector<char>& buffer, size_t size, DWORD& written) {
  if (!::WriteFile(file_, buffer.data(), DWORD(size), &written, nullptr)) {
    return L"写文件失败:" + SystemMessage(::GetLastError());
  }
  if (written != size) {
    return L"期待写入[" + std::to_wstring(size) + L"]与实际写入[" + std::to_wstring(written) +
           L"]大小不一致！";
  }
  return {};
}

void ChunkWriter::Flush() {
  std::unique_lock guard(lock_);
  auto due = std::chrono::steady_clock::now() + flush_.interval;
  for (;;) {
    flushWake_.wait(guard, [this] { return stop_ || !error_.empty() || flushDue_; });
    if (stop_ || !error_.empty()) return;
    // Enough bytes: wait for the interval to end too (or for the end of the writing).
    if (flushWake_.wait_until(guard, due, [this] { return stop_ || !error_.empty(); })) return;
    // Near the end a checkpoint is not worth its wait: when less is left to write than it
    // would flush, the writing would likely end with the flush still under way, and a
    // complete file needs no recorded state. Looked at again after the next interval.
    if (flush_.end > 0 && flush_.end - position_ < position_ - flushedAt_) {
      due = std::chrono::steady_clock::now() + flush_.interval;
      continue;
    }
    // Everything written before the flush begins is on disk when it returns; bytes written
    // meanwhile wait for the next one.
    const int64_t target = position_;
    guard.unlock();
    const bool flushed = ::FlushFileBuffers(file_) != FALSE;
    const DWORD code = flushed ? 0 : ::GetLastError();
    if (flushed && onDurable_) onDurable_(target);
    guard.lock();
    if (!flushed) {
      Failed(L"写文件失败:" + SystemMessage(code));
      changed_.notify_all();
      return;
    }
    flushedAt_ = target;
    flushDue_ = position_ - flushedAt_ >= flush_.every;
    due = std::chrono::steady_clock::now() + flush_.interval;
  }
}

}  // namespace http
