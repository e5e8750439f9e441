#pragma once
// How the browser side reaches the render side: on the render thread of this process, or over
// the pipe of a render sub-process. Any thread may call.
#include <functional>
#include <memory>
#include <string>

#include "Win/Handle.h"
#include "engine/CefProcessMessage.h"

namespace standin {

class BrowserImpl;
class FrameImpl;
class PipeLink;

class RenderChannel {
 public:
  virtual ~RenderChannel() = default;
  virtual void BrowserCreated(CefRefPtr<BrowserImpl> b) = 0;
  virtual void BrowserDestroyed(CefRefPtr<BrowserImpl> b) = 0;
  virtual void LoadDocument(CefRefPtr<BrowserImpl> b, CefRefPtr<FrameImpl> f,
                            const std::wstring& url, const std::wstring& html, int seq,
                            int status) = 0;
  virtual void Execute(CefRefPtr<BrowserImpl> b, CefRefPtr<FrameImpl> f, const std::wstring& code,
                       const std::wstring& url, int line) = 0;
  virtual void Message(CefRefPtr<BrowserImpl> b, CefRefPtr<CefProcessMessage> message) = 0;
  // answer arrives on the UI thread.
  virtual void Eval(CefRefPtr<BrowserImpl> b, int64 frameId, const std::wstring& code,
                    std::function<void(std::wstring)> answer) = 0;
  // Thread: UI, at shutdown.
  virtual void Stop() = 0;
};

// The render thread of this process (started and stopped by the engine).
std::unique_ptr<RenderChannel> InProcessChannel();
// A started render sub-process; its messages are handled on a reader thread.
std::unique_ptr<RenderChannel> SubProcessChannel(std::unique_ptr<PipeLink> link,
                                                 win::UniqueHandle process);
// The render sub-process's side: serves the link until the browser process closes it; answers
// the exit code.
int RunRenderSubProcess(PipeLink& link);

}  // namespace standin
