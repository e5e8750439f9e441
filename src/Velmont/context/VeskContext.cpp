/*
 * Sets up and tears down the main context and supplies the texts that need its keys. The
 * constructor creates the window before it reads the manifest, and InitAllModules must run before
 * calls by name such as "app.areaCode" can find their classes. The splash ends through the timer
 * armed here or through the first finished document, both by CloseSplashAndShowMain. The URL and
 * app-key routines gather values through the action router and the configuration store, then
 * encrypt or hash them.
 */
#include "context/VeskContext.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/FileText.h"
#include "Win/Handle.h"
#include "Win/MemberWindowProc.h"
#include "actions/AccountActions.h"
#include "actions/MessageCenter.h"
#include "actions/Settings.h"
#include "actions/SysActions.h"
#include "crypto/AesString.h"
#include "crypto/Base64.h"
#include "crypto/DesString.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "logic/AppKeyRules.h"
#include "logic/UrlRules.h"
#include "splash/SplashForm.h"

namespace velmont::context {
namespace {

const wchar_t kWindowClass[] = L"TVeskContext";
// The splash time-out timer of the context window.
constexpr UINT_PTR kSplashTimer = 1;
// Default of "TaxCalendarHost": the tax-calendar service's client page, whose query key the
// encrypted parameters follow.
const wchar_t kDefaultTaxCalendarHost[] = L"http://127.0.0.1/taxcalendar/client.php?vesk=";

void RegisterContextClass() {
  // The static local registers the class once, however often contexts are made; a failure is not
  // reported here but shows later as a null window_.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &win::MemberWindowProc<&TVeskContext::HandleMessage, "TVeskContext">;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
}

// Lets WM_COPYDATA reach the program's windows from processes of lower integrity and keeps
// WM_DEVICECHANGE out; the call does not exist on older systems.
void AdjustMessageFilter() {
  using FilterFn = BOOL(WINAPI*)(UINT, DWORD);
  // Looked up at run time because a direct import would keep the program from loading on a system
  // without the export.
  auto filter = reinterpret_cast<FilterFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilter")));
  if (!filter) return;
  filter(WM_COPYDATA, 1 /* MSGFLT_ADD */);
  filter(WM_DEVICECHANGE, 2 /* MSGFLT_REMOVE */);
}

std::wstring ReadManifestFile(const std::wstring& path) {
  std::string bytes;
  if (!win::ReadFileBytes(path, bytes))
    throw EManifestMissing(win::WideToAnsi(L"无法打开文件 " + path));
  return win::StreamToText(bytes);
}

}  // namespace

TVeskContext::TVeskContext(std::wstring appPath, HWND parentWindow,
                           actions::NotifyOptions notifyOptions)
    : FappPath(std::move(appPath)),
      FlstActions(std::make_unique<actions::TActionRouter>(*this, std::move(notifyOptions))) {
  AdjustMessageFilter();
  RegisterContextClass();
  window_ = ::CreateWindowExW(0, kWindowClass, L"", parentWindow ? WS_CHILD : WS_POPUP, 0, 0, 0, 0,
                              parentWindow, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Stored only after creation returns, so messages sent during CreateWindowExW find no object
  // pointer in the window.
  if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FmainFestCfg = ReadManifestFile(FappPath + L"MainFest.cfg");
  FMainFest = text::ParseJsonText(FmainFestCfg);
}

TVeskContext::~TVeskContext() {
  // Must precede DestroyWindow: the workers can still call PostCallResult, which posts to window_.
  // The window's object pointer is cleared next, so messages sent during its destruction find no
  // object.
  FlstActions.reset();  // the workers end before anything they use
  if (window_) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

std::wstring TVeskContext::ManifestText() const {
  return FMainFest ? text::Utf8ToWide(FMainFest->dump()) : std::wstring();
}

void TVeskContext::SetAppID(std::wstring appId) {
  // The same lock covers the copy made in AppID, so a worker never reads the text while it is
  // being replaced.
  std::lock_guard lock(appIdLock_);
  FAppID = std::move(appId);
}

std::wstring TVeskContext::AppID() {
  std::lock_guard lock(appIdLock_);
  return FAppID;
}

void TVeskContext::SetStartFlags(bool runInQov, bool needOpenHelp) {
  FIsRunInQOV = runInQov;
  FbIsNeedOpenHelp = needOpenHelp;
}

void TVeskContext::InitAllModules() {
  static const std::vector<actions::CefAction> classes = {actions::TAccountSvr::Declaration(),
                                                          actions::TSys::Declaration(),
                                                          actions::TMessageCenter::Declaration()};
  FlstActions->InitAllModules(classes);
}

void TVeskContext::SetSplash(std::unique_ptr<splash::TfrmSplashFrm> splash) {
  splash_ = std::move(splash);
}

void TVeskContext::SetCheckFlashTime() {
  const int wait =
      text::StrToIntDef(actions::Setting("DyncConfig", "DyncParams", "splashWait", L"1001"), 0);
  // Calling this again before the time-out restarts the wait, because a timer with the same window
  // and id is replaced.
  if (wait > 0 && window_) ::SetTimer(window_, kSplashTimer, UINT(wait), nullptr);
}

void TVeskContext::OnSplashTimeout() {
  // A window timer repeats until it is killed, so it is stopped first, even when a finished
  // document has already closed the splash.
  if (window_) ::KillTimer(window_, kSplashTimer);
  if (splash_) CloseSplashAndShowMain();
}

std::wstring TVeskContext::DecryptString(const std::wstring& cipherText) {
  // A damaged or foreign cipher text gives an empty result, which ReadProductKey passes on as a
  // missing key.
  try {
    return win::AnsiToWide(crypto::AesDecryptString(win::WideToAnsi(cipherText),
                                                    crypto::keys::kContextAesKey,
                                                    crypto::kAesPadLength, crypto::kAes128));
  } catch (const std::exception&) {
    return {};
  }
}

std::wstring TVeskContext::EncryptString(const std::wstring& plain) {
  return win::AnsiToWide(crypto::AesEncryptString(win::WideToAnsi(plain),
                                                  crypto::keys::kContextAesKey,
                                                  crypto::kAesPadLength, crypto::kAes128));
}

std::wstring TVeskContext::GetTaxCalendarURL() {
  const std::wstring area = win::AnsiToWide(CallActionFun("app.areaCode", {}));
  const std::wstring host =
      actions::Setting("DyncConfig", "DyncParams", "TaxCalendarHost", kDefaultTaxCalendarHost);
  // The encrypted text is appended with nothing between, so a configured host must end where the
  // value begins, as the default does with "vesk=".
  return host +
         win::AnsiToWide(actions::EncryptUrlParam(logic::BuildTaxCalendarJson(L"008", area)));
}

std::string TVeskContext::AppKeyJson() {
  // Taken once because the same stamp goes into both the hash and the JSON; a second reading could
  // differ by a millisecond and the two would no longer match.
  const std::string stamp = actions::MillisecondsSince1970Local();
  const std::string center = CallActionFun("app.AppCenterID", {});
  const std::string key =
      win::WideToAnsi(actions::ReadProductKey(*this, "DyncConfig", "DyncParams"));
  // The product key enters only the hash, between center and stamp, and is not passed on for the
  // JSON; changing the order of the three changes the hash.
  return logic::AppKeyJson(stamp, logic::Sha1HexOfThree(center, key, stamp), center);
}

}  // namespace velmont::context
