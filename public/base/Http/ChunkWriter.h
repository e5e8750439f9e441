#pragma once
// Writes the chunks of a download to its file on a thread of its own, so disk writes and flushes
// overlap the network reads. The reading thread takes a free buffer, fills it and submits it;
// the writer thread writes buffers in order, flushes every `flushEvery` bytes and then reports
// the durable size through `onDurable` (on the writer thread).
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http {

class ChunkWriter {
 public:
  // `position`: the file offset of the first byte to write (the file pointer is already there).
  ChunkWriter(HANDLE file, size_t bufferSize, int64_t position, int64_t flushEvery,
              std::function<void(int64_t durable)> onDurable);
  ~ChunkWriter();  // waits for the queued chunks and ends the thread
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // Reading thread only.
  std::vector<char>& Acquire();  // a free buffer of bufferSize bytes; waits while all are queued
  // Queues the acquired buffer with `size` bytes; false once a write has failed.
  bool Submit(size_t size);
  // Waits until every queued chunk is written; false when a write failed.
  bool Drain();
  // The error text of the failed write ("" while none failed).
  std::wstring Error();

 private:
  struct Chunk {
    std::vector<char>* buffer;
    size_t size;
  };
  void Run();
  // Writes one chunk (and flushes when due); "" or the error text. Thread: the writer.
  std::wstring WriteChunk(const std::vector<char>& buffer, size_t size);

  HANDLE file_;
  const int64_t flushEvery_;
  const std::function<void(int64_t)> onDurable_;
  std::vector<std::vector<char>> buffers_;
  std::vector<std::vector<char>*> free_;
  std::vector<char>* acquired_ = nullptr;
  std::deque<Chunk> queue_;
  std::mutex lock_;  // guards free_, queue_, busy_, stop_, error_
  std::condition_variable changed_;
  bool busy_ = false;
  bool stop_ = false;
  std::wstring error_;
  int64_t position_;
  int64_t flushedAt_;
  std::thread thread_;
};

}  // namespace http
