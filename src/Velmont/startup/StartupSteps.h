#pragma once
// The smaller steps of the start-up: the emergency program, the install record and what runs
// once the main window is made (pop-up page, help service). Main thread.
#include <string>

namespace binders {
class TKQSvcAPIHelper;
}
namespace velmont::context {
class TVeskContext;
}

namespace velmont::startup {

// Starts "ZQEmergency.exe" beside the program, hidden, when it is there.
void StartEmergencyHelper(const std::wstring& appPath);

// Writes HKCU "SOFTWARE\Tamberk\<product code>": InstalledPath, PID, Name, Version, FileName.
// Nothing is written without a product code (the record would land in the maker's own key).
void CheckSoftReg(const std::wstring& appPath);

// The pop-up page of new windows, and the help service under the application ID
// "SH_VESK_YQHS" when "ZQTamberkHelp.exe" lies beside the program (registered with
// `serviceHost`; nullptr: the process's binder).
void InitFinished(context::TVeskContext& context, const std::wstring& appId,
                  binders::TKQSvcAPIHelper* serviceHost = nullptr);
// Registers the help program with the service host; never stops the start-up.
void RegisterHelpService(const std::wstring& helpProgram, const std::wstring& appId,
                         binders::TKQSvcAPIHelper& serviceHost);

}  // namespace velmont::startup
