// Feeds arbitrary text to the daemon's readers of outside input: the command line, the
// installation manifest (every entry read) and the backup record.
#include <cstddef>
#include <cstdint>
#include <string>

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
  (void)wardmill::BackupPlan::Parse(bytes);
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
    }
  } catch (const json::EJsonException&) {
    // Malformed members raise the model's own exception; the daemon catches it per archive.
  }
  return 0;
}
