// Test double of the outside account module "KQAccount.dll" (contract: Binders/KQAccountAbi.h).
// Loading it registers the global window class "tamberk.kqaccount.class" whose window-procedure
// field holds the entry table; unloading removes the class. Users are scripted by
// "KQAccount.users.ini" beside the module, one section per login name:
//   [<login name>]  Password=, AccountId=, Token=, Name=
// Initialising keeps the application ID and key (service slots 7, 8); the login manager keeps the
// text of its slot 13 (slot 6) and calls its login-change event whenever the user is set.
// Every call is written to the journal (FakeJournal.h); passwords never are. A method named in
// "KQAccount.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Binders/KQAccountAbi.h"
#include "common/Fault.h"
#include "common/FakeJournal.h"

namespace {

namespace ka = binders::kqaccount;

// One lock for the manager's user, text and event and for the service's ID and key. It is not
// recursive: code that runs under it must not call a method that takes it again.
std::mutex gLock;

// The JSON library keeps its strings in UTF-8, while the interfaces pass UTF-16, so text is
// converted on the way in and out.
std::string Utf8(const std::wstring& w) { return fakes::Utf8(w); }
std::wstring Wide(const std::string& s) { return fakes::FromUtf8(s); }

// The caller owns the new string and frees it with SysFreeString. The length is passed explicitly,
// and an empty text still gives an allocated string, not null.
HRESULT PutText(BSTR* out, const std::wstring& text) {
  if (!out) return E_POINTER;
  *out = ::SysAllocStringLen(text.data(), UINT(text.size()));
  return S_OK;
}

// Turns a null argument into an empty text, as constructing a wstring from null is undefined.
std::wstring Text(const wchar_t* p) { return p ? p : L""; }

// Stands first in the methods that use it, so a scripted fault strikes before the method itself
// takes gLock, writes its journal line or touches an out value.
void Fault(const wchar_t* method) { fakes::FaultWhenScripted(fakes::ThisModule(), method); }

// Reference counting shared by the double's objects; each frees itself with its last Release.
template <typename I>
class Counted : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered for all objects, other interfaces only where a class overrides Answers.
    // Since *out is already null here, a refused caller holds no stray pointer.
    if (iid != IID_IUnknown && !Answers(iid)) return E_NOINTERFACE;
    *out = static_cast<I*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first, because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // IUnknown takes slots 0 to 2, so an interface's own methods begin at 3. The numbered methods
  // fill places in the table that the double does not act out.
  HRESULT STDMETHODCALLTYPE Slot3() override { return E_NOTIMPL; }

 protected:
  // Virtual, so that "delete this" destroys the derived object; protected, so that holders of a
  // Counted pointer must go through Release. The derived classes' own destructors are public,
  // which unique_ptr in Make needs.
  virtual ~Counted() = default;
  virtual bool Answers(REFIID) { return false; }

 private:
  // Starts at one, the reference that Make hands to its caller; an AddRef after Make would leave
  // one too many.
  std::atomic<ULONG> refs_{1};
};

// A new object whose one reference the caller receives (the count owns it from here on).
template <typename T, typename... Args>
T* Make(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}

class User final : public Counted<ka::IKQAUser> {
 public:
  User(std::wstring loginName, std::wstring accountId, std::wstring token, std::wstring name)
      : loginName_(std::move(loginName)),
        accountId_(std::move(accountId)),
        token_(std::move(token)),
        name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE UserJson(BSTR* out) override {
    Fault(L"UserJson");
    // The ordered type writes the keys as they are added, for example
    // {"Logined":true,"loginName":"ann","token":"t1","loginInfo":{"accountId":"7","name":"Ann"}}.
    // UserFromJson reads the same names back, apart from Logined, so both must change together.
    nlohmann::ordered_json j;
    j["Logined"] = true;
    j["loginName"] = Utf8(loginName_);
    j["token"] = Utf8(token_);
    j["loginInfo"] = {{"accountId", Utf8(accountId_)}, {"name", Utf8(name_)}};
    return PutText(out, Wide(j.dump()));
  }
  HRESULT STDMETHODCALLTYPE Slot5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Token(BSTR* out) override { return PutText(out, token_); }
  HRESULT STDMETHODCALLTYPE AccountId(BSTR* out) override { return PutText(out, accountId_); }
  HRESULT STDMETHODCALLTYPE Slot8() override { return E_NOTIMPL; }
  // Gives the login name; the display name in name_ leaves the object only through UserJson.
  HRESULT STDMETHODCALLTYPE UserName(BSTR* out) override { return PutText(out, loginName_); }
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Refresh(BSTR* unused) override {
    Fault(L"Refresh");
    // The caller gets null here, so it has no string to free.
    if (unused) *unused = nullptr;
    fakes::Journal({L"Refresh", accountId_});
    return S_OK;
  }
  // Not part of the interface: it spares SetCurrentUser a string allocation. The reference holds
  // only while the user object lives.
  const std::wstring& Account() const { return accountId_; }

 private:
  std::wstring loginName_, accountId_, token_, name_;
};

class Error final : public Counted<ka::IKQAError> {
 public:
  explicit Error(std::wstring message) : message_(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE Slot4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Message(BSTR* out) override { return PutText(out, message_); }

 private:
  std::wstring message_;
};

// A null user gives an empty text, which is how the login-change event learns that nobody was, or
// is, signed in.
std::wstring JsonOf(ka::IKQAUser* user) {
  BSTR text = nullptr;
  if (user) user->UserJson(&text);
  std::wstring out = text ? text : L"";
  ::SysFreeString(text);
  return out;
}

class Manager final : public Counted<ka::IKQALoginManager> {
 public:
  HRESULT STDMETHODCALLTYPE Slot4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot5() override { return E_NOTIMPL; }
  // Despite its name this returns the text last given to SetAppId, and an empty string before
  // that.
  HRESULT STDMETHODCALLTYPE Domain(BSTR* out) override {
    Fault(L"Domain");
    std::lock_guard lock(gLock);
    return PutText(out, appIdText_);
  }
  std::uint8_t STDMETHODCALLTYPE SignedIn() override {
    Fault(L"SignedIn");
    std::lock_guard lock(gLock);
    return current_ ? 1 : 0;
  }
  HRESULT STDMETHODCALLTYPE CurrentUser(ka::IKQAUser** out) override {
    Fault(L"CurrentUser");
    if (!out) return E_POINTER;
    std::lock_guard lock(gLock);
    *out = current_;
    // The reference is added under the lock; otherwise SetCurrentUser on another thread could free
    // the user between the read and the count. With nobody signed in the caller gets S_OK and
    // null.
    if (current_) current_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAppId(const wchar_t* appId) override {
    Fault(L"SetAppId");
    fakes::Journal({L"SetAppId", Text(appId)});
    std::lock_guard lock(gLock);
    appIdText_ = Text(appId);
    return S_OK;
  }
  // Tells the registered login-change event who was and is signed in now.
  HRESULT STDMETHODCALLTYPE SetCurrentUser(ka::IKQAUser* user) override {
    Fault(L"SetCurrentUser");
    std::wstring account, oldJson, newJson, appId;
    ka::LoginChangeProc event = nullptr;
    void* data = nullptr;
    {
      std::lock_guard lock(gLock);
      // Must come before the Release below, which may destroy the old user.
      oldJson = JsonOf(current_);
      // Counting the new user before releasing the old one keeps the object alive when both are
      // the same: a count of 1 goes to 2 and back to 1, not to 0.
      if (user) user->AddRef();
      if (current_) current_->Release();
      // The cast holds only for users made by this module, through SignIn or UserFromJson. Null
      // signs the user out.
      current_ = static_cast<User*>(user);
      if (current_) account = current_->Account();
      newJson = JsonOf(current_);
      event = event_;
      data = eventData_;
      appId = appIdText_;
    }
    fakes::Journal({L"SetCurrentUser", account});
    // Called after the lock is given up and from copies taken under it, so the handler may call
    // CurrentUser, SignedIn or SetCurrentUser without blocking on gLock.
    if (event)
      event(data, oldJson.c_str(), newJson.c_str(), ::GetCurrentProcessId(), appId.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetLoginChangeEvent(ka::LoginChangeProc code, void* data) override {
    Fault(L"SetLoginChangeEvent");
    fakes::Journal({L"SetLoginChangeEvent", code ? L"set" : L"cleared"});
    std::lock_guard lock(gLock);
    // Code and data change together under the lock, so SetCurrentUser cannot pair one handler with
    // another's data. A null code switches the event off.
    event_ = code;
    eventData_ = data;
    return S_OK;
  }

 protected:
  bool Answers(REFIID iid) override { return iid == ka::IID_IKQALoginManager; }

 private:
  User* current_ = nullptr;  // guarded by gLock; one reference held
  std::wstring appIdText_;   // the text of slot 13, answered by slot 6
  ka::LoginChangeProc event_ = nullptr;
  void* eventData_ = nullptr;
};

// Reads the script anew at each call. A missing section or key gives an empty text, and values are
// cut at 1,023 characters.
std::wstring UserValue(const std::wstring& loginName, const wchar_t* key) {
  wchar_t buf[1024] = {};
  ::GetPrivateProfileStringW(loginName.c_str(), key, L"", buf, 1024,
                             fakes::ScriptFile(L".users.ini").c_str());
  return buf;
}

class Service final : public Counted<ka::IKQABase> {
 public:
  HRESULT STDMETHODCALLTYPE Slot4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AppId(BSTR* out) override {
    Fault(L"AppId");
    std::lock_guard lock(gLock);
    return PutText(out, appId_);
  }
  HRESULT STDMETHODCALLTYPE AppSecret(BSTR* out) override {
    Fault(L"AppSecret");
    std::lock_guard lock(gLock);
    return PutText(out, secret_);
  }
  HRESULT STDMETHODCALLTYPE Slot9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LoginManager(ka::IKQALoginManager** out) override {
    Fault(L"LoginManager");
    if (!out) return E_POINTER;
    // All callers share one manager, each with a reference of its own to release; the service
    // keeps its own.
    manager_->AddRef();
    *out = manager_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  // The product key becomes what AppSecret answers, the base URL goes to the journal only, and a
  // second call replaces both stored values.
  HRESULT STDMETHODCALLTYPE Initialize(const wchar_t* appId, const wchar_t* productKey,
                                       const wchar_t* baseUrl) override {
    Fault(L"Initialize");
    fakes::Journal({L"Initialize", Text(appId), Text(productKey), Text(baseUrl)});
    std::lock_guard lock(gLock);
    appId_ = Text(appId);
    secret_ = Text(productKey);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot15() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot16() override { return E_NOTIMPL; }
  // Returns S_OK for a refused login too, so callers must look at the error and user pointers.
  // Signing in does not make the user current; that takes a call of SetCurrentUser.
  HRESULT STDMETHODCALLTYPE SignIn(const wchar_t* userName, const wchar_t* password,
                                   ka::IKQAError** error, ka::IKQAUser** user) override {
    Fault(L"SignIn");
    const std::wstring name = Text(userName);
    fakes::Journal({L"SignIn", name});
    if (error) *error = nullptr;
    if (user) *user = nullptr;
    const std::wstring expected = UserValue(name, L"Password");
    // An unknown login name reads an empty Password, so it is refused even when the given password
    // is empty as well.
    if (expected.empty() || expected != Text(password)) {
      if (error) *error = Make<Error>(L"用户名或密码错误");
      return S_OK;
    }
    if (user) {
      *user = Make<User>(name, UserValue(name, L"AccountId"), UserValue(name, L"Token"),
                         UserValue(name, L"Name"));
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot18() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot19() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UserFromJson(const wchar_t* json, ka::IKQAUser** user) override {
    Fault(L"UserFromJson");
    if (!user) return E_POINTER;
    *user = nullptr;
    // With exceptions switched off, malformed text yields a discarded value that is no object, so
    // the caller gets S_OK, a null user and a journal line with an empty account.
    const auto j = nlohmann::json::parse(Utf8(Text(json)), nullptr, false);
    std::wstring account;
    if (j.is_object() && j.contains("loginInfo") && j["loginInfo"].is_object()) {
      // Only strings count: an accountId written as the number 7 comes out empty, like a missing
      // key. The contains test must come first, since indexing a const object needs a key that
      // exists.
      auto text = [](const nlohmann::json& o, const char* k) {
        return o.contains(k) && o[k].is_string() ? Wide(o[k].get<std::string>()) : L"";
      };
      account = text(j["loginInfo"], "accountId");
      *user =
          Make<User>(text(j, "loginName"), account, text(j, "token"), text(j["loginInfo"], "name"));
    }
    fakes::Journal({L"UserFromJson", account});
    return S_OK;
  }

 protected:
  bool Answers(REFIID iid) override { return iid == ka::IID_IKQABase; }

 private:
  Manager* manager_ = Make<Manager>();  // one reference, held for the process
  std::wstring appId_, secret_;         // as initialised; guarded by gLock
};

// Set when the module loads and kept until the process unloads it; Detach leaves it alone.
ka::IKQABase* gService = nullptr;

void __stdcall Attach(void** serviceRef, HINSTANCE caller) {
  wchar_t name[MAX_PATH] = {};
  ::GetModuleFileNameW(caller, name, MAX_PATH);
  std::wstring file = name;
  // Keeps the bare file name: C:\app\host.exe becomes host.exe. Without a separator, npos + 1 is 0
  // and nothing is erased.
  file.erase(0, file.find_last_of(L"\\/") + 1);
  fakes::Journal({L"Attach", file});
  // Hands out the address of gService, not the object itself; GetService later turns that same
  // value back into its typed form.
  if (serviceRef) *serviceRef = &gService;
}

void __stdcall Detach(void** serviceRef, HINSTANCE) {
  fakes::Journal({L"Detach"});
  if (serviceRef) *serviceRef = nullptr;
}

ka::IKQABase** __stdcall GetService(void* serviceRef) {
  return static_cast<ka::IKQABase**>(serviceRef);
}

// The table points to this cell, not to the function, so a reader has to follow one more pointer
// to reach GetService.
ka::ServiceGetterFn gGetterCell = &GetService;
ka::EntryTable gTable = {nullptr, nullptr, &Attach, &Detach, nullptr, &gGetterCell};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Made before the class is registered, so whoever finds the class can already attach to a
    // service.
    gService = Make<Service>();
    WNDCLASSA wc{};
    // Makes the class visible to the other modules of the process, not just to this one.
    wc.style = CS_GLOBALCLASS;
    // This is data, not code: the class exists to be looked up, and a window created from it would
    // run into the table.
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&gTable);  // the published entry table
    wc.hInstance = instance;
    wc.lpszClassName = ka::kClassName;
    ::RegisterClassA(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    ::UnregisterClassA(ka::kClassName, instance);
  }
  return TRUE;
}
