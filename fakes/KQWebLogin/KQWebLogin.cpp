// Stand-in of the outside web-login module (contract: Binders/KQWebLoginAbi.h): when it loads it
// registers the global class "tamberk.kqweblogin.class" whose window-procedure field carries its
// function table; clients attach and detach through the table and reach its service object.
// Journal lines: "load", "attach", "detach", "unload", "offline <url>", "init", "debug <0|1>",
// "bindtype <text>", "provider set|cleared", "event <addcompany|userinfo|message> set|cleared",
// "show <url> <w> <h> <stayOnTop>", "areacode <code>", "modal <url> <w> <h>",
// "modaltext <url> <w> <h>".
// Scripting through the URL of a form:
//   "...answer=<text>"               a modal form answers the text (slot 46) or its integer (40)
//   "...hold=<event name>&..."       a modal form stays open (handling the thread's messages, as
//                                    a form's modal loop does) until that named event is set
//   "fire:addcompany:<text>"         showing it raises the add-company event with the text
//   "fire:userinfo:<text>"           ... the update-user-info event
//   "fire:message:<title>:<content>" ... the message event
//   "fire:nodata:addcompany:<text>"  ... the event without its registered data
// The environment variable CORVANE_FAKE_WEBLOGIN_NOCLASS=1 makes a library that registers no
// class; CORVANE_FAKE_WEBLOGIN_NOMODALTEXT=1 one without the text-answering modal interface.
#include <windows.h>
#include <oleauto.h>

#include <cwchar>
#include <mutex>
#include <string>

#include "Binders/KQWebLoginAbi.h"
#include "common/Fault.h"
#include "common/Journal.h"

namespace {

namespace kw = binders::kqweblogin;

HMODULE gSelf = nullptr;
void Log(const std::wstring& line) {
  fakes::WriteJournal(fakes::JournalPath(gSelf, L"KQWebLogin"), line);
}
std::wstring Text(const wchar_t* p) { return p ? p : L""; }
bool EnvFlag(const wchar_t* name) {
  wchar_t value[16] = {};
  ::GetEnvironmentVariableW(name, value, 16);
  return value[0] == L'1';
}

// The text after "answer=" in a form's URL.
std::wstring Answer(const std::wstring& url) {
  const size_t at = url.find(L"answer=");
  return at == std::wstring::npos ? L"" : url.substr(at + 7);
}

// How long a held modal form stays open at most.
constexpr DWORD kHoldLimitMs = 30000;

// A modal form whose URL names an event stays open, handling messages, until it is set.
void HoldWhileAsked(const std::wstring& url) {
  const size_t at = url.find(L"hold=");
  if (at == std::wstring::npos) return;
  const std::wstring name = url.substr(at + 5, url.find(L'&', at) - (at + 5));
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  const ULONGLONG end = ::GetTickCount64() + kHoldLimitMs;
  while (::GetTickCount64() < end &&
         ::MsgWaitForMultipleObjects(1, &event, FALSE, DWORD(end - ::GetTickCount64()),
                                     QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  ::CloseHandle(event);
}

void Fault(const wchar_t* method) { fakes::FaultWhenScripted(gSelf, method); }

// One registration of a client: its procedure and the data it is called with.
template <typename Proc>
struct Registered {
  Proc proc = nullptr;
  void* data = nullptr;
};

// Registrations of the clients, called on the thread that shows a form.
struct Registrations {
  std::mutex lock;
  Registered<kw::AreaCodeProc> areaCode;
  Registered<kw::TextEventProc> addCompany, userInfo;
  Registered<kw::MessageEventProc> message;
  std::wstring bindType;
};
Registrations gReg;

template <typename Proc>
void Register(const wchar_t* what, Registered<Proc>& slot, Proc proc, void* data) {
  Log(std::wstring(what) + (proc ? L" set" : L" cleared"));
  std::lock_guard lock(gReg.lock);
  slot = {proc, data};
}

// A registration as it stands, taken under the lock (its procedure runs outside it).
template <typename Proc>
Registered<Proc> Current(Registered<Proc>& slot) {
  std::lock_guard lock(gReg.lock);
  return slot;
}

// "fire:<event>:<texts>": raises the event as the module would.
void Fire(std::wstring command) {
  bool withData = true;
  if (command.rfind(L"nodata:", 0) == 0) {
    withData = false;
    command.erase(0, 7);
  }
  const size_t colon = command.find(L':');
  const std::wstring event = command.substr(0, colon);
  const std::wstring rest = colon == std::wstring::npos ? L"" : command.substr(colon + 1);
  if (event == L"addcompany" || event == L"userinfo") {
    const auto reg = Current(event == L"addcompany" ? gReg.addCompany : gReg.userInfo);
    if (reg.proc) reg.proc(rest.c_str(), withData ? reg.data : nullptr);
  } else if (event == L"message") {
    const auto reg = Current(gReg.message);
    const size_t split = rest.find(L':');
    const std::wstring title = rest.substr(0, split);
    const std::wstring content = split == std::wstring::npos ? L"" : rest.substr(split + 1);
    if (reg.proc) reg.proc(3, title.c_str(), content.c_str(), 0, withData ? reg.data : nullptr);
  }
}

class Service final : public kw::IKQWebLoginModalText {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    const bool modalText = iid == kw::IID_IKQWebLoginModalText;
    if (iid != IID_IUnknown && !(modalText && !EnvFlag(L"CORVANE_FAKE_WEBLOGIN_NOMODALTEXT"))) {
      return E_NOINTERFACE;
    }
    *out = static_cast<kw::IKQWebLoginModalText*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as the module
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  void STDMETHODCALLTYPE Slot3() override {}
  void STDMETHODCALLTYPE Slot4() override {}
  void STDMETHODCALLTYPE Slot5() override {}
  void STDMETHODCALLTYPE Slot6() override {}
  void STDMETHODCALLTYPE Slot7() override {}
  void STDMETHODCALLTYPE Slot8() override {}
  void STDMETHODCALLTYPE CompanyBindType(BSTR* out) override {
    Fault(L"CompanyBindType");
    std::lock_guard lock(gReg.lock);
    *out = ::SysAllocString(gReg.bindType.c_str());
  }
  void STDMETHODCALLTYPE Slot10() override {}
  void STDMETHODCALLTYPE Slot11() override {}
  void STDMETHODCALLTYPE Slot12() override {}
  void STDMETHODCALLTYPE Slot13() override {}
  void STDMETHODCALLTYPE Slot14() override {}
  void STDMETHODCALLTYPE Slot15() override {}
  void STDMETHODCALLTYPE Slot16() override {}
  void STDMETHODCALLTYPE Slot17() override {}
  void STDMETHODCALLTYPE Slot18() override {}
  void STDMETHODCALLTYPE Slot19() override {}
  void STDMETHODCALLTYPE SetDebug(std::uint8_t debug) override {
    Fault(L"SetDebug");
    Log(L"debug " + std::to_wstring(debug != 0));
  }
  void STDMETHODCALLTYPE Slot21() override {}
  void STDMETHODCALLTYPE SetCompanyBindType(const wchar_t* value) override {
    Fault(L"SetCompanyBindType");
    Log(L"bindtype " + Text(value));
    std::lock_guard lock(gReg.lock);
    gReg.bindType = Text(value);
  }
  void STDMETHODCALLTYPE SetOfflinePage(BSTR url) override { Log(L"offline " + Text(url)); }
  void STDMETHODCALLTYPE Slot24() override {}
  void STDMETHODCALLTYPE Slot25() override {}
  void STDMETHODCALLTYPE Slot26() override {}
  void STDMETHODCALLTYPE Slot27() override {}
  void STDMETHODCALLTYPE Slot28() override {}
  void STDMETHODCALLTYPE Slot29() override {}
  void STDMETHODCALLTYPE Slot30() override {}
  void STDMETHODCALLTYPE Slot31() override {}
  void STDMETHODCALLTYPE Slot32() override {}
  void STDMETHODCALLTYPE Slot33() override {}
  void STDMETHODCALLTYPE Initialize() override { Log(L"init"); }
  void STDMETHODCALLTYPE Slot35() override {}
  void STDMETHODCALLTYPE Slot36() override {}
  void STDMETHODCALLTYPE Slot37() override {}
  std::int32_t STDMETHODCALLTYPE ShowForm(const wchar_t* url, std::int32_t width,
                                          std::int32_t height, std::uint8_t stayOnTop) override {
    Fault(L"ShowForm");
    const std::wstring u = Text(url);
    Log(L"show " + u + L" " + std::to_wstring(width) + L" " + std::to_wstring(height) + L" " +
        std::to_wstring(stayOnTop != 0));
    if (const auto provider = Current(gReg.areaCode); provider.proc) {
      BSTR code = nullptr;
      provider.proc(provider.data, &code);
      Log(L"areacode " + Text(code));
      ::SysFreeString(code);
    }
    if (u.rfind(L"fire:", 0) == 0) Fire(u.substr(5));
    return 1;
  }
  void STDMETHODCALLTYPE Slot39() override {}
  std::int32_t STDMETHODCALLTYPE ShowModalForm(const wchar_t* url, std::int32_t width,
                                               std::int32_t height) override {
    Fault(L"ShowModalForm");
    Log(L"modal " + Text(url) + L" " + std::to_wstring(width) + L" " + std::to_wstring(height));
    HoldWhileAsked(Text(url));
    return std::int32_t(std::wcstol(Answer(Text(url)).c_str(), nullptr, 10));
  }
  void STDMETHODCALLTYPE Slot41() override {}
  void STDMETHODCALLTYPE SetAreaCodeProvider(kw::AreaCodeProc code, void* data) override {
    Fault(L"SetAreaCodeProvider");
    Register(L"provider", gReg.areaCode, code, data);
  }
  void STDMETHODCALLTYPE SetAddCompanyEvent(kw::TextEventProc proc, void* data) override {
    Fault(L"SetAddCompanyEvent");
    Register(L"event addcompany", gReg.addCompany, proc, data);
  }
  void STDMETHODCALLTYPE SetUpdateUserInfoEvent(kw::TextEventProc proc, void* data) override {
    Fault(L"SetUpdateUserInfoEvent");
    Register(L"event userinfo", gReg.userInfo, proc, data);
  }
  void STDMETHODCALLTYPE SetMessageEvent(kw::MessageEventProc proc, void* data) override {
    Fault(L"SetMessageEvent");
    Register(L"event message", gReg.message, proc, data);
  }
  void STDMETHODCALLTYPE ShowModalFormText(const wchar_t* url, std::int32_t width,
                                           std::int32_t height, BSTR* result) override {
    Fault(L"ShowModalFormText");
    Log(L"modaltext " + Text(url) + L" " + std::to_wstring(width) + L" " + std::to_wstring(height));
    HoldWhileAsked(Text(url));
    *result = ::SysAllocString(Answer(Text(url)).c_str());
  }
} gService;

kw::IKQWebLoginService* gServiceVar = &gService;

void __attribute__((regparm(2))) AttachClient(void** tableVar, HINSTANCE) {
  Log(*tableVar ? L"attach" : L"attach without table");
}
void __attribute__((regparm(2))) DetachClient(void**, HINSTANCE) { Log(L"detach"); }
kw::IKQWebLoginService** __attribute__((regparm(1))) ServiceVariable(void*) { return &gServiceVar; }
void* gServiceRoutine = reinterpret_cast<void*>(&ServiceVariable);

void* gTable[8] = {};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gSelf = instance;
    gTable[2] = reinterpret_cast<void*>(&AttachClient);
    gTable[3] = reinterpret_cast<void*>(&DetachClient);
    gTable[5] = &gServiceRoutine;
    // Only the unregistered variant skips the class (a library that binds nothing).
    if (!EnvFlag(L"CORVANE_FAKE_WEBLOGIN_NOCLASS")) {
      WNDCLASSA wc{};
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = reinterpret_cast<WNDPROC>(static_cast<void*>(gTable));
      wc.hInstance = instance;
      wc.lpszClassName = kw::kClassName;
      ::RegisterClassA(&wc);
    }
    Log(L"load");
  } else if (reason == DLL_PROCESS_DETACH) {
    ::UnregisterClassA(kw::kClassName, instance);
    Log(L"unload");
  }
  return TRUE;
}
