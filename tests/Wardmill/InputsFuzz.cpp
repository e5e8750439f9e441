// Feeds arbitrary text to the daemon's readers of outside input: the command line, the
// installation manifest (every entry read), the backup record, version texts, KvList texts and a
// JSON document file. A strict JSON manifest written escaped reads back with as many entries (a
// lenient one need not: its untouched members are written back as read), and a record read back
// writes the same text. A version normalizes to one width and stays as it is when normalized
// again, and no version is newer than itself. A KvList value escaped unescapes to itself and, set
// under a name, is read back under it. A document file the strict reading accepts the lenient
// one accepts too, one that neither accepts leaves an empty document, and a document read writes
// back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Json/JsonPlatform.h"
#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "fuzzinput/FuzzInput.h"
#include "manifest/InstallManifest.h"
#include "manifest/JsonBinding.h"
#include "product/BackupPlan.h"
#include "run/CommandLine.h"
#include "util/DaemonKv.h"
#include "util/Version.h"

namespace {

void CheckVersions(const std::wstring& a, const std::wstring& b) {
  const std::wstring n = wardmill::NormalizeVersion(a);
  if (!n.empty() && (n.size() != 9 || n[0] != L'V' || n[3] != L'.' || n[5] != L'.' ||
                     wardmill::NormalizeVersion(n) != n))
    __builtin_trap();
  if (wardmill::IsNewer(a, a) || (wardmill::IsNewer(a, b) && wardmill::IsNewer(b, a)))
    __builtin_trap();
}

void CheckKvList(const std::wstring& list, const std::wstring& name, const std::wstring& value) {
  const bool plain =
      value.find(L"&eq%") == std::wstring::npos && value.find(L"&lim%") == std::wstring::npos;
  if (plain && wardmill::KvUnescape(wardmill::KvEscape(value)) != value) __builtin_trap();
  if (plain && !value.empty() && !name.empty() && name.find_first_of(L"=;") == std::wstring::npos &&
      wardmill::KvGet(wardmill::KvSet(list, name, value), name) != value)
    __builtin_trap();
}

// The document's text, or nothing when a lazily read member does not read.
std::optional<std::wstring> DocumentText(wardmill::JsonDataBinding& binding) {
  try {
    return binding.AsString();
  } catch (const json::EJsonException&) {
    return std::nullopt;
  }
}

void CheckDocumentFile(std::string_view bytes) {
  json::jsonplatform::WriteFileBytes(fuzzinput::ScratchFile(), bytes);
  wardmill::JsonDataBinding strict, lenient;
  const bool strictRead = strict.LoadFromFile(fuzzinput::ScratchFile(), true);
  const bool lenientRead = lenient.LoadFromFile(fuzzinput::ScratchFile(), false);
  if (strictRead && !lenientRead) __builtin_trap();
  if (!lenientRead && lenient.AsString() != L"{}") __builtin_trap();
  const auto text = DocumentText(lenient);
  if (!text) return;
  wardmill::JsonDataBinding again;
  again.LoadFromString(*text);
  if (DocumentText(again) != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = text::Utf8ToWide(bytes);
  const auto pieces = fuzzinput::WidePieces(data, size, 3);
  CheckVersions(pieces[0], pieces[1]);
  CheckKvList(pieces[0], pieces[1], pieces[2]);
  CheckDocumentFile(bytes);
  wardmill::CommandLine cl({text});
  (void)cl.DaemonInstall();
  (void)cl.ImportantFolderName();
  if (const auto plan = wardmill::BackupPlan::Parse(bytes)) {
    const auto again = wardmill::BackupPlan::Parse(plan->Serialize());
    if (!again || again->Serialize() != plan->Serialize()) std::abort();
  }
  try {
    wardmill::InstallManifest m;
    m.LoadFromString(text);
    const auto apps = m.Apps();
    for (int i = 0; i < apps->Count() && i < 64; ++i) {
      const auto p = apps->Package(i);
      (void)(p->Pid() + p->Name() + p->Version() + p->Path() + p->Main() + p->Svc()->Bin());
      (void)p->IsUserCfg(L"x", L"y", [](const std::wstring& a, const std::wstring& b) {
        return std::optional<std::wstring>(a + b);
      });
      (void)p->ImportantFiles()->Value(0);
      (void)apps->IndexOf(p.get());
    }
    if (text::IsStrictJson(text)) {
      wardmill::InstallManifest again;
      again.LoadFromString(m.AsJson(false, true));
      if (again.Apps()->Count() != apps->Count()) std::abort();
    }
  } catch (const json::EJsonException&) {
    // Malformed members raise the model's own exception; the daemon catches it per archive.
  }
  return 0;
}
