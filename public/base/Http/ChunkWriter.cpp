#include "Http/ChunkWriter.h"

#include "Http/HttpTransport.h"
#include "Win/BoundaryGuard.h"

namespace http {

namespace {
constexpr int kBuffers = 4;
}

ChunkWriter::ChunkWriter(HANDLE file, size_t bufferSize, int64_t position, int64_t flushEvery,
                         std::function<void(int64_t)> onDurable)
    : file_(file),
      flushEvery_(flushEvery),
      onDurable_(std::move(onDurable)),
      buffers_(kBuffers, std::vector<char>(bufferSize)),
      position_(position),
      flushedAt_(position) {
  for (auto& b : buffers_) free_.push_back(&b);
  thread_ = std::thread([this] { win::GuardedVoid("ChunkWriter", [this] { Run(); }); });
}

ChunkWriter::~ChunkWriter() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::vector<char>& ChunkWriter::Acquire() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return !free_.empty(); });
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

void ChunkWriter::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping with nothing left
    const Chunk chunk = queue_.front();
    queue_.pop_front();
    const bool failed = !error_.empty();
    busy_ = true;
    guard.unlock();

    std::wstring error;
    // After a failure the rest is only given back. A chunk whose writing throws (the durability
    // callback, no memory) fails the transfer like a failed write, and its buffer still goes
    // back, so the producer never waits for it forever.
    if (!failed &&
        !win::GuardedVoid("ChunkWriter", [&] { error = WriteChunk(*chunk.buffer, chunk.size); })) {
      error = L"写文件失败";
    }

    guard.lock();
    if (error_.empty() && !error.empty()) error_ = error;
    free_.push_back(chunk.buffer);
    busy_ = false;
    changed_.notify_all();
  }
}

std::wstring ChunkWriter::WriteChunk(const std::vector<char>& buffer, size_t size) {
  DWORD written = 0;
  if (!::WriteFile(file_, buffer.data(), DWORD(size), &written, nullptr)) {
    return L"写文件失败:" + SystemMessage(::GetLastError());
  }
  if (written != size) {
    return L"期待写入[" + std::to_wstring(size) + L"]与实际写入[" + std::to_wstring(written) +
           L"]大小不一致！";
  }
  position_ += written;
  if (flushEvery_ > 0 && position_ - flushedAt_ >= flushEvery_) {
    if (!::FlushFileBuffers(file_)) return L"写文件失败:" + SystemMessage(::GetLastError());
    flushedAt_ = position_;
    if (onDurable_) onDurable_(position_);
  }
  return {};
}

}  // namespace http
