#include "Http/ChunkWriter.h"

#include "Http/HttpTransport.h"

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
  thread_ = std::thread([this] { Run(); });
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
    if (!failed) {  // after a failure the rest is only given back
      DWORD written = 0;
      if (!::WriteFile(file_, chunk.buffer->data(), DWORD(chunk.size), &written, nullptr)) {
        const DWORD code = ::GetLastError();
        error = L"写文件失败:" + SystemMessage(code);
      } else if (written != chunk.size) {
        error = L"期待写入[" + std::to_wstring(chunk.size) + L"]与实际写入[" + std::to_wstring(written) +
                L"]大小不一致！";
      } else {
        position_ += written;
        if (flushEvery_ > 0 && position_ - flushedAt_ >= flushEvery_) {
          if (!::FlushFileBuffers(file_)) {
            error = L"写文件失败:" + SystemMessage(::GetLastError());
          } else {
            flushedAt_ = position_;
            if (onDurable_) onDurable_(position_);
          }
        }
      }
    }

    guard.lock();
    if (error_.empty() && !error.empty()) error_ = error;
    free_.push_back(chunk.buffer);
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace http
