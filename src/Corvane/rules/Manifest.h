#pragma once
// The application manifest: a JSON object that names the index page, the core, the window
// options, the named configurations, the offline-cache hosts and the macros. It is the last
// and strongest source of the start-up record. Pure code: the frame object supplies the rest
// through IManifestHost.
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/ControlParams.h"
#include "rules/Macros.h"
#include "rules/QuillonText.h"

namespace rules {

class IManifestHost {
 public:
  virtual ~IManifestHost() = default;
  // The library's folder with a trailing backslash.
  virtual std::wstring LibraryFolder() = 0;
  // Registers a named configuration; false when the name is taken.
  virtual bool AppendConfig(const std::wstring& name, const std::wstring& file) = 0;
  virtual std::wstring ResolveCfgRef(const std::wstring& reference, const std::wstring& def,
                                     wchar_t delimiter) = 0;
  virtual std::wstring GetAppRunState(const std::wstring& name, const std::wstring& def) = 0;
  virtual void Log(const std::wstring& line) = 0;
  // The process-wide debug flag ("enabledebuglog").
  virtual void SetDebugFlag(bool on) = 0;
};

// The manifest text is not JSON, or not a JSON object.
class EManifestError : public std::runtime_error {
 public:
  EManifestError(bool notJson, const std::string& parserMessage)
      : std::runtime_error(parserMessage), notJson_(notJson) {}
  // True when parsing failed (there is a parser message), false when it gave no object.
  bool NotJson() const { return notJson_; }

 private:
  bool notJson_;
};

// Applies the manifest to the record, the macro list and the offline host list; throws
// EManifestError and changes nothing when the text is not a JSON object. In a browser
// sub-process "configs", "form" and the pop-up menus are skipped.
void ApplyManifest(std::wstring_view text, bool isSubProcess, TControlParams& params,
                   TMacroList& macros, HostList& offlineHosts, IManifestHost& host);

// The version file beside the index page: up to its last "/", a hash route ("#/") dropped,
// then "version.txt"; "" when the URL has no "/" after its first character.
std::wstring DeriveVersionUrl(std::wstring_view indexUrl);

}  // namespace rules
