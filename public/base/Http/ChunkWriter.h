#pragma once
// Writes the chunks of a download to its file on a thread of its own, so disk writes overlap the
// network reads. The reading thread takes a free buffer, fills it and submits it; the writer
// thread writes buffers in order.
//
// With FlushPolicy::every > 0 a third thread makes the written bytes durable: whenever at least
// `every` bytes were written and `interval` has passed since its last flush (or the start), it
// flushes the file and then reports the size written before that flush began through
// `onDurable` (on that thread), so what it reports is always on disk. Flushing on the writer
// thread instead stalled the writes for each flush, and with them, once the few buffers were
// full, the network reads; flushing by size alone made a fast transfer wait for the disk, which
// may be slower than the network; and a flush started shortly before the end held up the end.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http {

// When a writer makes its bytes durable (see above); `end`: the file offset the writing is
// expected to end at, 0 when not known.
struct FlushPolicy {
  int64_t every = 0;
  std::chrono::milliseconds interval{0};
  int64_t end = 0;
};

class ChunkWriter {
 public:
  // `position`: the file offset of the first byte to write (the file pointer is already there).
  ChunkWriter(HANDLE file, size_t bufferSize, int64_t position, FlushPolicy flush,
              std::function<void(int64_t durable)> onDurable);
  // Waits for the queued chunks and a flush under way, and ends the threads; starts no flush.
  ~ChunkWriter();
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // Reading thread only.
  // A free buffer of bufferSize bytes; waits while all are queued. Throws std::runtime_error
  // when the writer thread has ended by an exception.
  std::vector<char>& Acquire();
  // Queues the acquired buffer with `size` bytes; false once a write or flush has failed.
  bool Submit(size_t size);
  // Waits until every queued chunk is written; false when a write or flush failed.
  bool Drain();
  // The error text of the failed write or flush ("" while none failed).
  std::wstring Error();

 private:
  struct Chunk {
    std::vector<char>* buffer;
    size_t size;
  };
  void Write();  // writer thread
  // Writes one chunk; "" or the error text. Thread: the writer.
  std::wstring WriteChunk(const std::vector<char>& buffer, size_t size, DWORD& written);
  void Flush();                     // flushing thread
  void Failed(std::wstring error);  // with lock_ held

  HANDLE file_;
  const FlushPolicy flush_;
  const std::function<void(int64_t)> onDurable_;
  std::vector<std::vector<char>> buffers_;
  std::vector<std::vector<char>*> free_;
  std::vector<char>* acquired_ = nullptr;
  std::deque<Chunk> queue_;
  std::mutex lock_;                    // guards every member below
  std::condition_variable changed_;    // the queue, the free buffers, the writer's state
  std::condition_variable flushWake_;  // the flushing thread: bytes to flush, stop, failure
  bool busy_ = false;
  bool stop_ = false;
  bool writerEnded_ = false;
  bool flushDue_ = false;  // flushEvery bytes written since the last flush
  std::wstring error_;
  int64_t position_;   // end of the bytes written
  int64_t flushedAt_;  // end of the bytes made durable
  std::thread writer_;
  std::thread flusher_;
};

}  // namespace http
