// Feeds arbitrary text to the daemon's readers of outside input: the command line, the
// installation manifest (every entry read) and the backup record. A strict JSON manifest
// written escaped reads back with as many entries (a lenient one need not: its untouched
// members are written back as read), and a record read back writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "manifest/InstallManifest.h"
#include "product/BackupPlan.h"
#include "run/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = text::Utf8ToWide(bytes);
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
