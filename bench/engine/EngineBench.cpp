// Round trip of a synchronous custom-scheme request from page script (render thread -> I/O
// thread scheme handler -> render thread), as a ratio to a bare event signal-and-wait round
// trip between two threads: the median of alternating runs of both (common/AlternatingRuns.h),
// each run checked (every request answered, every round trip made).
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "Win/Handle.h"
#include "common/AlternatingRuns.h"
#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "enginepage/PageObjects.h"
#include "engine/CefLibrary.h"
#include "engine/CefStandinControl.h"
#include "support/EventRoundTrip.h"
#include "support/StandinEngine.h"

namespace {

class Handler : public CefResourceHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    callback->Continue();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType("text/plain");
    length = 2;
  }
  bool ReadResponse(void* out, int, int& read, CefRefPtr<CefCallback>) override {
    if (done_) return false;
    memcpy(out, "ok", 2);
    read = 2;
    done_ = true;
    return true;
  }
  void Cancel() override {}

 private:
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(Handler)
};

// Serves every "bench:" URL (the page too) with "ok".
class Factory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new Handler;
  }
  IMPLEMENT_REFCOUNTING(Factory)
};

// Requests of one run, and pairs of runs: many short pairs give a median that one disturbed
// stretch of a loaded machine cannot move.
constexpr int kRounds = 500;
constexpr int kPairs = 15;

}  // namespace

int main() {
  const int rounds = kRounds;
  bench::StandinEngine engine("engine_bench");
  if (!engine.Started()) return 1;
  CefRegisterSchemeHandlerFactory("bench", "", new Factory);
  CefRefPtr<enginepage::PageClient> client = new enginepage::PageClient;
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "bench");
  info.style &= ~WS_VISIBLE;
  CefBrowserHost::CreateBrowser(info, client.get(), "bench://host/page", CefBrowserSettings{});
  bench::Pump([&] { return client->loaded != nullptr; });
  CefStandinControl* control = FindStandinControl();
  // The page's answer: how many of n synchronous requests came back "ok".
  auto run = [&](int n) {
    CefRefPtr<enginepage::PageResult> r = new enginepage::PageResult;
    std::wstring code = L"var ok = 0; for (var i = 0; i < " + std::to_wstring(n) +
                        L"; i++) { var x = new XMLHttpRequest(); x.open('GET', 'bench://host/data',"
                        L" false); x.send(); if (x.responseText == 'ok') ok++; } ok";
    control->EvalInFrame(client->loaded->GetIdentifier(), 0, code, r.get());
    bench::Pump([&] { return r->done; });
    return r->text;
  };
  std::string answered;
  const bench::Side xhr{
      nullptr, [&] { return bench::TimeIt([&] { answered = run(rounds); }); },
      [&]() -> std::string {
        return answered == std::to_string(rounds) ? std::string() : "the page answered " + answered;
      }};
  // The baseline returns only when every round trip was made (each waits for its answer).
  double eventNs = 0;
  const bench::Side events{
      nullptr, [&] { return (eventNs = bench::EventRoundTripNs(rounds)) * rounds * 1e-9; },
      [&]() -> std::string { return eventNs > 0 ? std::string() : "no round trip was timed"; }};
  const bool ok = bench::Report("sync_scheme_xhr_vs_event_round_trip",
                                bench::RunAlternating(kPairs, xhr, events), bench::kTime, "<= 2.0",
                                std::to_string(rounds) + " requests answered \"ok\"");
  client->loaded = nullptr;
  return ok ? 0 : 1;
}
