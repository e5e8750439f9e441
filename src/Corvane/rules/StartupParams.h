#pragma once
// The steps that merge the start-up record: built-in defaults, the program's INI file, the
// command line and the final defaults. The manifest step is Manifest.h. Pure code: the caller
// reads the INI file and the process's command line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ControlParams.h"

namespace rules {

// The arguments of a command line as the host's runtime splits them: blanks separate, double
// quotes group (and are removed). Element 0 is the program.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// A browser sub-process: the last argument (after the program) contains "prefetch:".
bool IsSubProcessArguments(const std::vector<std::wstring>& params);

// Built-in defaults; keeps only the manifest text given by the host.
void SetStartupDefaults(TControlParams& p);
// Exactly two arguments: the core ("IE" exactly selects the Internet Explorer core) and the
// pre-start flag ("PreRun" without regard to case).
void ApplyTwoArgumentForm(TControlParams& p, const std::vector<std::wstring>& params);

// Reads [system] key of the program INI file, `def` when absent.
using IniReader = std::function<std::wstring(std::wstring_view key, std::wstring_view def)>;
void ApplyProgramIni(TControlParams& p, const IniReader& read);

// One argument (core) or three (core, index page with "%20" for blanks, KvList of window
// options), then the KvList. True when the caller should log that the Internet Explorer core
// was chosen on the command line.
bool ApplyCommandLine(TControlParams& p, const std::vector<std::wstring>& params);

// The last defaults after publishing: frame code, class-room mode, open mode, title, version,
// status text. Does not touch the application icon.
void FinishStartupParams(TControlParams& p);

// The summary published as the named configuration "Quillon".
struct PublishedValue {
  std::wstring section, key, value;
};
std::vector<PublishedValue> QuillonSummary(const TControlParams& p, const std::wstring& machineId,
                                           bool workbenchTab);

// Texts of the frame object.
extern const wchar_t kDefaultTitle[];
extern const wchar_t kDefaultStatusInfo[];
std::wstring GetProducrVer();
// "1" + area code + thirty "0", cut to 11 characters.
std::wstring GetAreaOfficeCode(const std::wstring& areaCode);

}  // namespace rules
