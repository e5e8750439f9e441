/*
 * Serves test requests from memory. For each request the factory makes an AnswerHandler, whose
 * ProcessRequest gets an Answer from the test's function and posts a task that tells the engine to
 * continue. The header and body callbacks then read that stored Answer, so ProcessRequest has to
 * run first.
 */
#include "TestScheme.h"

#include <cstring>

namespace engine_test {
namespace {

class ContinueTask : public CefTask {
 public:
  explicit ContinueTask(CefRefPtr<CefCallback> cb) : cb_(cb) {}
  void Execute() override { cb_->Continue(); }

 private:
  CefRefPtr<CefCallback> cb_;
  IMPLEMENT_REFCOUNTING(ContinueTask)
};

class AnswerHandler : public CefResourceHandler {
 public:
  AnswerHandler(TestSchemeFactory::Responder r, TestSchemeFactory::RequestResponder rr,
                CefRefPtr<CefFrame> frame)
      : responder_(std::move(r)), requestResponder_(std::move(rr)), frame_(frame) {}
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    // Each factory constructor sets just one of the two functions, so when this one is empty the
    // plain responder is used.
    if (requestResponder_) {
      answer_ = requestResponder_(frame_, request);
      CefPostTask(TID_IO, new ContinueTask(callback));
      return true;
    }
    std::string post;
    if (auto pd = request->GetPostData()) {
      CefPostData::ElementVector elements;
      pd->GetElements(elements);
      for (auto& e : elements) {
        // The string is sized first because GetBytes copies into memory the caller provides; the
        // parts are joined in order into one body.
        std::string part(e->GetBytesCount(), '\0');
        e->GetBytes(part.size(), part.data());
        post += part;
      }
    }
    answer_ = responder_(request->GetURL().ToString(), request->GetMethod().ToString(), post);
    CefPostTask(TID_IO, new ContinueTask(callback));  // headers become ready later
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(answer_.status);
    response->SetStatusText(!answer_.statusText.empty() ? answer_.statusText
                            : answer_.status == 200     ? "OK"
                                                        : "Not Found");
    response->SetMimeType(answer_.mime);
    length = int64(answer_.body.size());
  }
  // Hands out the body in pieces from offset_: with 10 bytes and want at 4, the calls give 4, 4
  // and 2, then false with read at 0. An empty body ends at the first call.
  bool ReadResponse(void* out, int want, int& read, CefRefPtr<CefCallback>) override {
    read = 0;
    if (offset_ >= answer_.body.size()) return false;
    read = int(std::min<size_t>(size_t(want), answer_.body.size() - offset_));
    std::memcpy(out, answer_.body.data() + offset_, size_t(read));
    offset_ += size_t(read);
    return true;
  }
  void Cancel() override {}

 private:
  TestSchemeFactory::Responder responder_;
  TestSchemeFactory::RequestResponder requestResponder_;
  CefRefPtr<CefFrame> frame_;
  Answer answer_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(AnswerHandler)
};

}  // namespace

CefRefPtr<CefResourceHandler> TestSchemeFactory::Create(CefRefPtr<CefBrowser>,
                                                        CefRefPtr<CefFrame> frame, const CefString&,
                                                        CefRefPtr<CefRequest> request) {
  // Counted before the null check, so a call without a request shows in the counters though it
  // gets no handler. The counters are atomic because Create can run on a different thread from the
  // test that reads them.
  ++created;
  if (!CefCurrentlyOn(TID_IO)) ++createdOffIo;
  if (!request) return nullptr;
  return new AnswerHandler(responder_, requestResponder_, frame);
}

}  // namespace engine_test
