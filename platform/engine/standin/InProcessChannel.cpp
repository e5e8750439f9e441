/*
 * Hands the browser side's requests to a render side living in the same process, by posting each
 * one as a task to the render thread. The tasks capture counted references and copies of the
 * strings, so the caller's arguments may go away before the task runs. Requests return at once;
 * Eval alone brings a result back, through a second task on the UI thread.
 */
#include "BrowserImpl.h"
#include "Engine.h"
#include "RenderChannel.h"
#include "RenderSide.h"

namespace standin {
namespace {

class InProcess : public RenderChannel {
 public:
  void BrowserCreated(CefRefPtr<BrowserImpl> b) override {
    Engine::Get().PostRender([b] { Engine::Get().Render().BrowserCreated(b); });
  }
  void BrowserDestroyed(CefRefPtr<BrowserImpl> b) override {
    Engine::Get().PostRender([b] { Engine::Get().Render().BrowserDestroyed(b); });
  }
  void LoadDocument(CefRefPtr<BrowserImpl> b, CefRefPtr<FrameImpl> f, const std::wstring& url,
                    const std::wstring& html, int seq, int status) override {
    Engine::Get().PostRender([b, f, url, html, seq, status] {
      Engine::Get().Render().LoadDocument(b, f, url, html, seq, status);
    });
  }
  void Execute(CefRefPtr<BrowserImpl>, CefRefPtr<FrameImpl> f, const std::wstring& code,
               const std::wstring& url, int line) override {
    Engine::Get().PostRender(
        [f, code, url, line] { Engine::Get().Render().Execute(f, code, url, line); });
  }
  void Message(CefRefPtr<BrowserImpl> b, CefRefPtr<CefProcessMessage> message) override {
    Engine::Get().PostRender([b, message] { Engine::Get().Render().DeliverMessage(b, message); });
  }
  void Eval(CefRefPtr<BrowserImpl>, int64 frameId, const std::wstring& code,
            std::function<void(std::wstring)> answer) override {
    Engine::Get().PostRender([frameId, code, answer] {
      std::wstring result = Engine::Get().Render().EvalToText(frameId, code);
      Engine::Get().PostUi([answer, result] { answer(result); });
    });
  }
  // Empty because this class holds no thread, pipe or process of its own; the render thread is
  // started and stopped by the engine.
  void Stop() override {}
};

}  // namespace

std::unique_ptr<RenderChannel> InProcessChannel() { return std::make_unique<InProcess>(); }

}  // namespace standin
