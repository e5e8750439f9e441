#pragma once
// The daemon's two logs beside its program: the daemon log ("<program>.log", every step's
// lines) and the trace log ("<program>_1.log", failures of the recursive folder deletion).
// Each is written only when "<Windows drive>\Tamberk\Common\ZQConfig.ini" [system]
// "debugswitch" is "1", decided once when the logs are opened. Lines are ANSI text; a line is
// one append under a lock, and writing never fails towards the caller. The daemon has one
// thread; the lock keeps a line whole all the same.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wardmill {

struct Folders;

// Reads the switch (creating the switch file's folder, as the daemon log does) and directs
// both logs to their files, or nowhere when the switch is off. Called once at start-up.
void OpenDaemonLogs(const Folders& folders);
// The switch file: "<Windows drive>\Tamberk\Common\ZQConfig.ini".
std::wstring DebugSwitchFile(const Folders& folders);

// Receives every line (without time stamp) instead of the files: for tests. nullptr restores
// the files.
using LogCapture = std::function<void(bool trace, const std::wstring& line)>;
void CaptureDaemonLogs(LogCapture capture);

void Log(std::wstring_view message);
void Trace(std::wstring_view message);

// "%s" and "%d" in `format` are replaced, in order, by the texts given.
std::wstring Fmt(std::wstring_view format, std::initializer_list<std::wstring> args);
// The current local time as "yyyy-mm-dd hh:nn:ss".
std::wstring NowText();
// The current local time as ".yyyymmddhhnnsszzz", for names of files moved aside.
std::wstring NowStamp();

}  // namespace wardmill
