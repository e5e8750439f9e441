#pragma once
// The pipe pair between the browser process and its render sub-process: length-prefixed
// messages (Wire.h) in each direction.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Win/Handle.h"
#include "engine/CefValues.h"

namespace standin {

class PipeLink {
 public:
  PipeLink(win::UniqueHandle in, win::UniqueHandle out)
      : in_(std::move(in)), out_(std::move(out)) {}
  // Any thread.
  bool Send(const std::wstring& name, CefRefPtr<CefListValue> args);
  // One reader thread; false when the other side has gone.
  bool Receive(std::wstring& name, CefRefPtr<CefListValue>& args);
  // Ends sending (the other side's Receive then fails).
  void CloseOutput();

 private:
  // Bytes read at once: a read takes whatever the pipe holds, usually a whole message with its
  // length, where reading the length and the body apart cost a second read and wait per message.
  static constexpr size_t kReadChunk = 16384;
  // A longer message means the other side is broken.
  static constexpr uint32_t kMaxMessageBytes = 256u << 20;
  // Reads until the buffer holds `want` bytes not yet taken; false when the other side has gone.
  bool Fill(size_t want);

  win::UniqueHandle in_;
  std::string in_buffer_;  // read and not yet taken from in_start_ on (reader thread)
  size_t in_start_ = 0;
  std::mutex m_;
  win::UniqueHandle out_;
};

// Browser side: starts `program` as the render sub-process connected to a new pipe pair.
std::unique_ptr<PipeLink> StartRenderProcess(const std::wstring& program,
                                             win::UniqueHandle& process);
// Render side: the pipe pair named by "--engine-pipe=<in>,<out>" (inherited handle values), or
// nullptr when the command line has none.
std::unique_ptr<PipeLink> LinkFromCommandLine(const std::wstring& switchValue);

}  // namespace standin
