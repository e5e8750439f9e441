// Any text given as the manifest either applies or raises EManifestError; nothing else.
#include <cstddef>
#include <cstdint>

#include "Text/Utf.h"
#include "rules/ConfigStore.h"
#include "rules/Manifest.h"

namespace {

// A disk with nothing on it: reads fail or give the default, writes report success and are
// dropped. No run can touch real files or leave anything behind for the next.
class NullFiles : public rules::IConfigFiles {
 public:
  bool FileExists(const std::wstring&) override { return false; }
  bool ReadText(const std::wstring&, std::wstring&) override { return false; }
  std::wstring IniRead(const std::wstring&, const std::wstring&, const std::wstring&,
                       const std::wstring& def) override {
    return def;
  }
  bool IniWrite(const std::wstring&, const std::wstring&, const std::wstring&,
                const std::wstring&) override {
    return true;
  }
  std::wstring ExpandMacros(const std::wstring& t) override { return t; }
};

// Uses the real store and reference resolver, so configurations and references named in the input
// run through production code; only files, log and run state are stubs.
class Host : public rules::IManifestHost {
 public:
  NullFiles files;
  rules::TConfigsManage store{files};
  std::wstring LibraryFolder() override { return L"C:\\L\\"; }
  bool AppendConfig(const std::wstring& n, const std::wstring& f) override {
    return store.AppendConfig(n, f);
  }
  std::wstring ResolveCfgRef(const std::wstring& r, const std::wstring& d, wchar_t c) override {
    return rules::ResolveConfigReference(store, r, d, c, nullptr);
  }
  std::wstring GetAppRunState(const std::wstring&, const std::wstring& d) override { return d; }
  void Log(const std::wstring&) override {}
  void SetDebugFlag(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Everything is built anew for each input, so a failure can be repeated from that input alone.
  Host host;
  rules::TControlParams p;
  rules::TMacroList macros;
  rules::HostList hosts;
  // Only EManifestError is caught; another exception escapes and ends the run as a finding. The
  // false argument selects the main process, which also reads configs, form and menus.
  try {
    rules::ApplyManifest(text::Utf8ToWide({reinterpret_cast<const char*>(data), size}), false, p,
                         macros, hosts, host);
  } catch (const rules::EManifestError&) {
  }
  return 0;
}
