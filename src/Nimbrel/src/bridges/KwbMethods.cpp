// The sibling product's page object: its synchronous operations, the device's identifier and
// the device-change hook of the plug-in's binder.
#include "KwbMethods.h"

#include <stdexcept>

#include "Binders/KwbAbi.h"
#include "Binders/KwbDevice.h"
#include "Json/JsonIntf.h"
#include "KwbShared.h"
#include "OsTools/DiskInfo.h"
#include "Text/KvPair.h"
#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/Handle.h"
#include "Win/MessagePump.h"
#include "Win/ModulePath.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::bridges {
namespace {

using binders::KwbExport;

// The plug-in's own module, whichever file it was linked into.
std::wstring OwnFolder() {
  // The function's own address serves as the lookup key, so the result is the folder of the module
  // containing this code and not that of the host program.
  return text::FolderOf(
      win::ModulePath(win::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFolder))));
}

// A null module stands for the program that started the process.
std::wstring HostFolder() { return text::FolderOf(win::ModulePath(nullptr)); }

// The plug-in's binder: the installed library under the system drive the environment names, the
// search from the host program's folder; a disk that is still coming up is waited for with the
// calling thread's messages handled (KwbDiskWait).
binders::KwbLocations PluginLocations() {
  // The path goes on with a backslash, so the drive text is expected without one, as in "C:".
  return {HostFolder(), win::AnsiToWide(ostools::SystemDriveEnv()) +
                            L"\\Tamberk\\CommonFiles\\Wardmill\\KWBAppAPI.dll"};
}

// A device that comes or goes makes the binder search again at its next call.
void OnDeviceChange(UINT_PTR shared, workers::TMessage& message, bool&) {
  if (message.Msg != WM_DEVICECHANGE) return;
  // The value is the address the constructor registered. It owns nothing, so the hook must be
  // removed while the shared state still exists.
  reinterpret_cast<KwbShared*>(shared)->binder.Forget();  // not handled: others may want it
}

// The library's failure message under the operation's trace name; whether it succeeded.
bool Succeeded(const wchar_t* operation, int result, KwbBuffer& buffer) {
  // Only 0 is success. Functions with other good results, such as ExistApp, must sort those out
  // before calling this.
  if (result == 0) return true;
  workers::TraceInfo(std::wstring(L"[TKWBMethods.") + operation + L"]" +
                     FromLibrary(buffer.Value("ResultMsgStr")));
  return false;
}

// Runs an operation whose errors give its failure answer.
template <typename T, typename F>
T Swallowing(T failed, F&& body) {
  try {
    return body();
  } catch (const std::exception&) {
    return failed;
  }
}

// The page's JSON object; raises for any other text.
json::IJsonObjectPtr ObjectOf(const std::wstring& data) {
  json::IJsonValuePtr value = json::JsonValueFromText(data);
  if (value->Kind() != json::jvObject) throw std::invalid_argument("no JSON object");
  return value->AsObject();
}

// The taxpayer items of a JSON object, in the library's order, after `head`.
std::string TaxpayerItems(const std::wstring& data, const std::string& head) {
  json::IJsonObjectPtr object = ObjectOf(data);
  std::string items = head;
  for (const wchar_t* name : {L"nsrsbh", L"nsrmc", L"zcbm", L"zonecode", L"djxh", L"yxq"}) {
    // With a head the number is left out here, because ModifyTaxpayer's head already carries it as
    // "oldnsrsbh" and "newnsrsbh". Other members are sent even when missing, with an empty value.
    if (head.empty() || std::wstring(name) != L"nsrsbh") {
      json::IJsonValuePtr value = object->Values(name);
      items += text::MakeKvPair(ToLibrary(name), ToLibrary(value ? value->AsString() : L""));
    }
  }
  return items;
}

}  // namespace

void KwbDiskWait(DWORD milliseconds) {
  // The condition never holds, so the wait lasts the full time while messages are handled.
  win::PumpUntil([] { return false; }, milliseconds);
}

KwbBuffer::KwbBuffer(const std::string& input) : bytes_(kKwbAnswerBytes, '\0') {
  // An input as long as the buffer is refused too: at least the last byte must stay zero to end
  // the text.
  if (input.size() >= bytes_.size()) throw std::length_error("KvList too long for the library");
  std::copy(input.begin(), input.end(), bytes_.begin());
  pointer_ = bytes_.data();
}

std::string KwbBuffer::Value(const char* name) {
  // The library may have filled the buffer to its last byte. Ending it here keeps the search for
  // the item inside the buffer.
  bytes_.back() = '\0';
  return text::GetKvPairValue(bytes_.data(), name, "");
}

KwbShared::KwbShared()
    : binder(PluginLocations(), binders::KwbBinderOptions{false, false, &KwbDiskWait}) {}

std::string ToLibrary(const std::wstring& text) { return win::WideToAnsi(text); }
std::wstring FromLibrary(const std::string& text) { return win::AnsiToWide(text); }

void AddOnce(std::vector<std::wstring>& list, const std::wstring& id) {
  for (const std::wstring& item : list) {
    if (item == id) return;
  }
  list.push_back(id);
}

// Erases each equal entry; an ID that is not listed changes nothing.
void RemoveFrom(std::vector<std::wstring>& list, const std::wstring& id) { std::erase(list, id); }

TKWBMethods::TKWBMethods() : shared_(std::make_shared<KwbShared>()) {
  // The hook gets the bare address, since a message hook takes a number and not a shared pointer.
  // The destructor removes it.
  workers::GlobalWorkerFactory()->AddMessageHook(&OnDeviceChange,
                                                 reinterpret_cast<UINT_PTR>(shared_.get()));
}

TKWBMethods::~TKWBMethods() {
  try {
    // The owner empties the global list before its page objects go: the watcher is cancelled
    // through this object's own reference, so that it stops looking and tells no page any more.
    if (shared_->watcher) shared_->watcher->Cancel();
    if (auto list = workers::ExistingGlobalWorkerList()) {
      // The listed watcher is looked up by name as well, in case the list still holds one.
      if (auto watcher = list->Find(kWatcherName)) watcher->Cancel();
    }
    // The page's callbacks are dropped after the watcher has been told to stop, so that they are
    // not kept alive by jobs that still hold the shared state.
    shared_->pullIn = ostools::OleVariant();
    shared_->pullOut = ostools::OleVariant();
    shared_->watcher.Reset();
    ::SwitchToThread();
    // The shared state is a member and lives until this body has ended, so the address in the hook
    // is valid up to its removal.
    workers::GlobalWorkerFactory()->RemoveMessageHook(&OnDeviceChange);
  } catch (const std::exception& e) {
    workers::TraceError(L"[TKWBMethods.Destroy]" + text::Utf8ToWide(e.what()));
  }
}

// A result of 1 gives the application's JSON. A negative one is traced and gives "", any other
// gives "" without a trace, and "[]" is the answer only when an error was raised.
std::wstring TKWBMethods::ExistApp(const std::wstring& appId, const std::wstring& softId) {
  return Swallowing<std::wstring>(L"[]", [&] {
    KwbBuffer buffer;
    const int result = shared_->binder.Forward(KwbExport::ExistApp, ToLibrary(appId).c_str(),
                                               ToLibrary(softId).c_str(), buffer.data());
    if (result < 0) {
      Succeeded(L"ExistApp", result, buffer);
      return std::wstring();
    }
    if (result != 1) return std::wstring();
    json::IJsonObjectPtr app = json::NewJsonObject();
    const struct {
      const char* item;
      const wchar_t* key;
    } members[] = {{"AppId", L"appId"},           {"AppName", L"appName"}, {"AppPath", L"appPath"},
                   {"AppVersion", L"appVersion"}, {"MD5", L"md5"},         {"Tag", L"tag"}};
    for (const auto& m : members) {
      const std::string value = buffer.Value(m.item);
      // Empty items are left out altogether, so the page has to expect missing keys.
      if (!value.empty()) app->AddString(m.key, FromLibrary(value));
    }
    return app->ToString();
  });
}

// Runs without Swallowing: a failure the library reports gives "", but an error raised by the
// binder goes on to the caller.
std::wstring TKWBMethods::Version() {
  KwbBuffer buffer;
  const int result = shared_->binder.Forward(KwbExport::Version, buffer.variable());
  return Succeeded(L"GetVersion", result, buffer) ? FromLibrary(buffer.Value("Version")) : L"";
}

std::wstring TKWBMethods::UserDataPath(const std::wstring& cpbm) {
  KwbBuffer buffer;
  const int result =
      shared_->binder.Forward(KwbExport::UserDataPath, ToLibrary(cpbm).c_str(), buffer.variable());
  return Succeeded(L"UserDataPath", result, buffer) ? FromLibrary(buffer.Value("UserDataPath"))
                                                    : L"";
}

std::wstring TKWBMethods::LocalAppPath(const std::wstring& cpbm) {
  return Swallowing<std::wstring>(L"", [&] {
    KwbBuffer buffer;
    const int result = shared_->binder.Forward(KwbExport::LocalAppPath, ToLibrary(cpbm).c_str(),
                                               buffer.variable());
    return Succeeded(L"LocalAppPath", result, buffer) ? FromLibrary(buffer.Value("AppPath")) : L"";
  });
}

std::wstring TKWBMethods::LocalMirrorPath() {
  return Swallowing<std::wstring>(L"", [&] {
    KwbBuffer buffer;
    const int result = shared_->binder.Forward(KwbExport::LocalMirrorPath, buffer.variable());
    return Succeeded(L"GetLocalMirrorPath", result, buffer)
               ? FromLibrary(buffer.Value("LocalMirrorPath"))
               : L"";
  });
}

std::wstring TKWBMethods::Driver() {
  return Swallowing<std::wstring>(L"", [&] {
    KwbBuffer buffer;
    const int result = shared_->binder.Forward(KwbExport::RemovableDisk, buffer.data());
    return Succeeded(L"GetDriver", result, buffer) ? FromLibrary(buffer.Value("Path")) : L"";
  });
}

std::wstring TKWBMethods::AppInstallPath(const std::wstring& appId) {
  return Swallowing<std::wstring>(L"", [&] {
    // Input and answer share the buffer: the ID goes in as an item, and after the call "Path" is
    // read from the same bytes.
    KwbBuffer buffer(text::MakeKvPair("AppID", ToLibrary(appId)));
    const int result = shared_->binder.Forward(KwbExport::AppMirrorPath, buffer.data());
    return Succeeded(L"AppInstallPath", result, buffer) ? FromLibrary(buffer.Value("Path")) : L"";
  });
}

bool TKWBMethods::AddTaxpayer(const std::wstring& companyInfo) {
  return Swallowing(false, [&] {
    // The empty head makes TaxpayerItems include "nsrsbh" itself. Text that is no JSON object
    // raises before the library is called and gives false.
    KwbBuffer buffer(TaxpayerItems(companyInfo, ""));
    return Succeeded(L"AddTaxpayer", shared_->binder.Forward(KwbExport::AddTaxpayer, buffer.data()),
                     buffer);
  });
}

bool TKWBMethods::DelTaxpayer(const std::wstring& nsrsbh) {
  return Swallowing(false, [&] {
    KwbBuffer buffer(text::MakeKvPair("nsrsbh", ToLibrary(nsrsbh)));
    return Succeeded(L"DelTaxpayer", shared_->binder.Forward(KwbExport::DelTaxpayer, buffer.data()),
                     buffer);
  });
}

bool TKWBMethods::ModifyTaxpayer(const std::wstring& oldNsrsbh, const std::wstring& data) {
  return Swallowing(false, [&] {
    // The object is parsed here for the new number alone; TaxpayerItems parses the same text again
    // for the remaining items. Without "nsrsbh" the new number is sent empty.
    json::IJsonObjectPtr object = ObjectOf(data);
    json::IJsonValuePtr newNsrsbh = object->Values(L"nsrsbh");
    KwbBuffer buffer(TaxpayerItems(
        data,
        text::MakeKvPair("oldnsrsbh", ToLibrary(oldNsrsbh)) +
            text::MakeKvPair("newnsrsbh", ToLibrary(newNsrsbh ? newNsrsbh->AsString() : L""))));
    return Succeeded(L"ModifyTaxpayer",
                     shared_->binder.Forward(KwbExport::ModifyTaxpayer, buffer.data()), buffer);
  });
}

std::wstring TKWBMethods::GetTaxpayers(const std::wstring& nsrsbh) {
  return Swallowing<std::wstring>(L"[]", [&] {
    KwbBuffer buffer(text::MakeKvPair("nsrsbh", ToLibrary(nsrsbh)));
    const int result = shared_->binder.Forward(KwbExport::GetTaxpayer, buffer.data());
    if (!Succeeded(L"GetTaxpayers", result, buffer)) return std::wstring(L"[]");
    // The library answers with the name of a file, not with the data. The file is read here and
    // then deleted, so each query depends on the library writing it anew.
    const std::wstring file = FromLibrary(buffer.Value("taxpayerfile"));
    // No file counts as no taxpayers: the page gets an empty list and the trace notes the file's
    // name.
    if (!win::FileExists(file)) {
      workers::TraceInfo(L"[TKWBMethods.GetTaxpayers][" + file +
                         L"]文件不存在，也许是无企业信息！");
      return std::wstring(L"[]");
    }
    std::wstring taxpayers = L"[]";
    json::IJsonValuePtr content = json::JsonValueFromFile(file);
    if (content->Kind() == json::jvObject) {
      // Content that is no object, or has no "taxpayers", leaves the "[]" set above.
      if (json::IJsonValuePtr list = content->AsObject()->Values(L"taxpayers")) {
        taxpayers = list->ToString();
      }
    }
    ::DeleteFileW(file.c_str());
    return taxpayers;
  });
}

bool TKWBMethods::ShowPanel() {
  KwbBuffer buffer;
  return Succeeded(L"ShowPanel", shared_->binder.Forward(KwbExport::ControlShowNew, buffer.data()),
                   buffer);
}

bool TKWBMethods::PullOut() {
  KwbBuffer buffer;
  return Succeeded(L"PullOut", shared_->binder.Forward(KwbExport::PullOut, 0, buffer.variable()),
                   buffer);
}

bool TKWBMethods::Inserted() {
  // Loaded by its full path from the host's folder for this one question and released on return. A
  // missing library or function counts as not inserted.
  win::UniqueModule library(::LoadLibraryW((HostFolder() + L"KwbQovInfo.dll").c_str()));
  if (!library) return false;
  auto getInfo = reinterpret_cast<binders::kwb::GetKwbInfoFn>(
      reinterpret_cast<void*>(::GetProcAddress(library.get(), "GetKwbInfo")));
  if (!getInfo) return false;
  binders::kwb::QovInfoRecord record{};
  binders::kwb::QovInfoRecord* filled = &record;
  // The library gets a record to fill, but only its result is used: anything other than 0 means
  // inserted.
  return win::CallOutside("KwbQovInfo.GetKwbInfo", [&] { return getInfo(filled); }) != 0;
}

// Takes the folder of the plug-in's module, whereas Inserted looks in the host program's.
std::wstring TKWBMethods::GetID() { return binders::ReadKwbDeviceId(OwnFolder()); }

namespace {
std::wstring JsonList(const std::vector<std::wstring>& ids) {
  json::IJsonArrayPtr array = json::NewJsonArray();
  for (const std::wstring& id : ids) array->AddString(id);
  return array->ToString();
}
}  // namespace

// StartJob adds to this list and Complete takes away, so it names the add jobs that have started
// and not yet completed, each ID once.
std::wstring TKWBMethods::GetAllAddApps() { return JsonList(shared_->adding); }
std::wstring TKWBMethods::GetAllInstallApps() { return JsonList(shared_->installing); }

}  // namespace nimbrel::bridges
