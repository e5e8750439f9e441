// Round trip of a synchronous custom-scheme request from page script (render thread -> I/O
// thread scheme handler -> render thread), as a ratio to a bare event signal-and-wait round
// trip between two threads, both measured in this run.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "CefApp.h"
#include "CefClient.h"
#include "CefLibrary.h"
#include "CefStandinControl.h"
#include "Win/Handle.h"
#include "../support/EventRoundTrip.h"

namespace {

using Clock = std::chrono::steady_clock;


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

class Client : public CefClient, public CefLoadHandler {
 public:
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, int) override { loaded = b; }
  CefRefPtr<CefBrowser> loaded;
  IMPLEMENT_REFCOUNTING(Client)
};

class Result : public CefStringVisitor {
 public:
  void Visit(const CefString& s) override {
    text = s.ToString();
    done = true;
  }
  std::string text;
  bool done = false;
  IMPLEMENT_REFCOUNTING(Result)
};

template <class F>
void Pump(F done) {
  while (!done()) {
    CefDoMessageLoopWork();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::wstring EngineLibraryPath() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe);
  dir.resize(dir.rfind(L'\\') + 1);
  return dir + L"..\\bin\\standin\\libcef.dll";
}

}  // namespace

int main() {
  const int rounds = 2000;
  double baseline = bench::EventRoundTripNs(rounds);
  try {
    cef_library::Load(EngineLibraryPath());
  } catch (const cef_library::LoadError& e) {
    std::printf("engine library not loaded: %s\n", e.what());
    return 1;
  }
  CefSettings settings;
  if (!CefInitialize(CefMainArgs{GetModuleHandleW(nullptr)}, settings, nullptr)) return 1;
  CefRegisterSchemeHandlerFactory("bench", "", new Factory);
  CefRefPtr<Client> client = new Client;
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "bench");
  info.style &= ~WS_VISIBLE;
  CefBrowserHost::CreateBrowser(info, client.get(), "bench://host/page", CefBrowserSettings{});
  Pump([&] { return client->loaded != nullptr; });
  auto control = reinterpret_cast<cef_standin_control_t>(
      reinterpret_cast<void*>(GetProcAddress(cef_library::Module(), "cef_standin_control")))();
  auto run = [&](int n) {
    CefRefPtr<Result> r = new Result;
    std::wstring code = L"var ok = 0; for (var i = 0; i < " + std::to_wstring(n) +
                        L"; i++) { var x = new XMLHttpRequest(); x.open('GET', 'bench://host/data', false);"
                        L" x.send(); if (x.responseText == 'ok') ok++; } ok";
    auto start = Clock::now();
    control->EvalInFrame(client->loaded->GetIdentifier(), 0, code, r.get());
    Pump([&] { return r->done; });
    return std::make_pair(std::chrono::duration<double, std::nano>(Clock::now() - start).count(), r->text);
  };
  run(50);  // warm-up
  auto [ns, text] = run(rounds);
  client->loaded = nullptr;
  CefShutdown();
  cef_library::Unload();
  if (text != std::to_string(rounds)) {
    std::printf("unexpected result: %s\n", text.c_str());
    return 1;
  }
  double perRequest = ns / rounds;
  std::printf("sync custom-scheme XHR round trip: %.1f x event signal-and-wait round trip (%.0f ns vs %.0f ns)\n",
              perRequest / baseline, perRequest, baseline);
  return 0;
}
