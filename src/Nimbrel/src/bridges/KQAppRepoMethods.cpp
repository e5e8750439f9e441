// The application repository's page object and its extension values.
#include "KQAppRepoMethods.h"

#include <algorithm>

#include "Json/JsonIntf.h"
#include "OsTools/DiskInfo.h"
#include "Text/KvPair.h"
#include "Win/Ansi.h"

namespace nimbrel::bridges {
namespace {

using binders::WideBuf;

// Page JSON keys and the parameter KvList's item names; the query answers the service program
// under the key "serverflie", which pages read.
struct ParamName {
  const wchar_t* item;
  const wchar_t* addKey;
  const wchar_t* queryKey;
};
// The row order is also the order of the items in Add's parameter list and of these keys in
// Query's answer.
constexpr ParamName kParams[] = {
    {L"Name", L"name", L"name"},
    {L"Main", L"mainfile", L"mainfile"},
    {L"Exccmd", L"cmdline", L"cmdline"},
    {L"SvcID", L"serverid", L"serverid"},
    {L"SvcBin", L"serverfile", L"serverflie"},
    {L"EventPlan", L"eventplan", L"eventplan"},
};

// A zero-filled repository buffer, optionally holding a text.
WideBuf Buffer(const std::wstring& text = {}) {
  WideBuf buffer(kRepoBufferChars);
  std::fill_n(buffer.data(), buffer.capacity(), L'\0');
  // The length is not checked here, so the text must fit the buffer with room for a closing zero.
  // Add tests this before it calls.
  std::copy(text.begin(), text.end(), buffer.data());
  return buffer;
}

std::wstring RootPathOfThisMachine() {
  // The closing backslash lets file names be appended directly. A drive of C: gives
  // C:\Tamberk\ZQEnvUpdate\.
  return win::AnsiToWide(ostools::SystemDriveEnv()) + L"\\Tamberk\\ZQEnvUpdate\\";
}

}  // namespace

// Members are initialised in the order the class declares them, so rootPath_ must be declared
// before libFile_ and repo_, which are built from it.
TKQAppRepoMethods::TKQAppRepoMethods()
    : rootPath_(RootPathOfThisMachine()),
      libFile_(rootPath_ + L"KQAppRepo.dll"),
      repo_(win::WideToAnsi(rootPath_)) {}

std::wstring TKQAppRepoMethods::PIDList() {
  json::IJsonArrayPtr ids = json::NewJsonArray();
  WideBuf list = Buffer();
  // Zero means success in the repository's calls. On failure the page gets an empty array, the
  // same as for an empty repository.
  if (repo_.GetAppRepoPIDList(list) == 0) {
    const std::wstring text = list.Text();
    // Splits at semicolons and skips empty parts: "a;;b;" gives a and b. After the last part,
    // start becomes size + 1, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(L';', start);
      if (end == std::wstring::npos) end = text.size();
      if (end > start) ids->AddString(text.substr(start, end - start));
      start = end + 1;
    }
  }
  return ids->ToString();
}

bool TKQAppRepoMethods::Add(const std::wstring& pid, const std::wstring& version,
                            const std::wstring& path, const std::wstring& option) {
  if (!Enable()) return false;
  std::wstring params;
  try {
    json::IJsonValuePtr value = json::JsonValueFromText(option);
    // Valid JSON that is not an object is treated like no JSON: the install goes ahead without
    // parameters.
    if (value->Kind() == json::jvObject) {
      const json::IJsonObjectPtr object = value->AsObject();
      for (const ParamName& p : kParams) {
        // Keys absent from the option are left out of the list, not sent as empty items.
        if (json::IJsonValuePtr member = object->Values(p.addKey)) {
          params += text::MakeKvPairW(p.item, member->AsString());
        }
      }
    }
  } catch (const std::exception&) {
    // No JSON: no parameters.
  }
  // The extra 1 keeps room for the closing zero. A list that is too long is refused, not cut.
  if (params.size() + 1 > kRepoBufferChars) return false;
  WideBuf funParams = Buffer(params);
  return repo_.InstallAppToRepo(pid, version, path, funParams) == 0;
}

bool TKQAppRepoMethods::Update(const std::wstring& pid, const std::wstring& version,
                               const std::wstring& path) {
  // The repository is not called at all unless Enable holds.
  return Enable() && repo_.UpdateAppRepo(pid, version, path) == 0;
}

bool TKQAppRepoMethods::Delete(const std::wstring& pid) {
  return Enable() && repo_.DeleteAppRepo(pid) == 0;
}

std::wstring TKQAppRepoMethods::Query(const std::wstring& pid) {
  if (!Enable()) return L"";
  WideBuf version = Buffer(), path = Buffer(), params = Buffer();
  if (repo_.QueryAppRepo(pid, version, path, params) != 0) return L"";
  const std::wstring list = params.Text();
  json::IJsonObjectPtr app = json::NewJsonObject();
  app->AddString(L"pid", pid);
  app->AddString(L"version", version.Text());
  app->AddString(L"path", path.Text());
  // Goes through the whole table, so the answer has the same keys for each product, whatever its
  // parameter list contains.
  for (const ParamName& p : kParams) {
    app->AddString(p.queryKey, text::GetKvPairValueW(list, p.item));
  }
  return app->ToString();
}

TKQAppExt& TKQAppRepoMethods::Ext() {
  // Made on first use and kept, so later calls return the same object. It refers back to this one
  // and must not be used after it is gone.
  if (!ext_) ext_ = std::make_unique<TKQAppExt>(*this);
  return *ext_;
}

std::uint32_t TKQAppExt::Count(const std::wstring& pid) {
  std::uint32_t count = 0;
  // A failed call counts as 0, so the caller cannot tell it from a product without extension
  // values.
  return owner_.Repo().GetAppRepoExtCount(pid, count) == 0 ? count : 0;
}

std::wstring TKQAppExt::Get(const std::wstring& pid, const std::wstring& key) {
  WideBuf value = Buffer();
  // A failure and an empty stored value both read as an empty string.
  return owner_.Repo().GetAppRepoExt(pid, key, value) == 0 ? value.Text() : L"";
}

bool TKQAppExt::Set_(const std::wstring& pid, const std::wstring& key, const std::wstring& value) {
  return owner_.Repo().SetAppRepoExt(pid, key, value) == 0;
}

std::wstring TKQAppExt::Enum(const std::wstring& pid, std::int32_t index) {
  // A negative index is answered before any repository call, with the same empty text as a failed
  // lookup.
  if (index < 0) return L"";
  WideBuf key = Buffer(), value = Buffer();
  if (owner_.Repo().GetAppRepoExtA(pid, index, key, value) != 0) return L"";
  json::IJsonObjectPtr pair = json::NewJsonObject();
  pair->AddString(L"key", key.Text());
  pair->AddString(L"value", value.Text());
  return pair->ToString();
}

bool TKQAppExt::Delete(const std::wstring& pid, const std::wstring& key) {
  return owner_.Repo().DeleteAppRepoExt(pid, key) == 0;
}

}  // namespace nimbrel::bridges
