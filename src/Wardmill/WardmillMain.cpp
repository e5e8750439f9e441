// The install and update daemon: one pass without a window, once per machine at a time.
#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "binders/BinderPorts.h"
#include "run/CommandLine.h"
#include "run/DaemonRun.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "zip/ZipExtractor.h"

namespace {

// Other programs open the daemon's mutex by this very name (no "Global\" prefix).
constexpr wchar_t kInstanceMutex[] = L"{0975E5C7-80CE-4D3E-A16B-DA3FA0FAE025}";

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // A command line that cannot be split counts as one without arguments.
  if (!argv) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  ::LocalFree(argv);
  return arguments;
}

// Turns the boundary guard's single-byte lines into wide text for the daemon's log.
void BoundaryLine(const std::string& line) { wardmill::Log(win::AnsiToWide(line)); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  win::GuardedVoid("Wardmill", [] {
    const wardmill::CommandLine commandLine(Arguments());
    wardmill::Folders folders = wardmill::Folders::OfSystem(commandLine.ImportantFolderName());
    // Opened before the mutex is tried, so that a refused start can still be logged.
    wardmill::OpenDaemonLogs(folders);
    win::SetBoundaryLogSink(BoundaryLine);

    // The handle lives to the end of the lambda and so holds the name for the whole pass.
    win::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, kInstanceMutex));
    // A mutex that could not be made at all also cancels the pass, since nothing would then keep a
    // second daemon out.
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
      wardmill::Log(L"预部署器已经在运行，本次启动将取消。");
      return;
    }
    wardmill::ZipExtractor extractor;
    wardmill::RepositoryBinderPort repository(folders.ServiceFolder());
    wardmill::ServiceHostBinderPort serviceHost(folders.ServiceFolder());
    // Declared after the extractor and the ports, so it is destroyed before them.
    wardmill::DaemonInstallService run(
        commandLine, {folders, wardmill::RealFileOps(), extractor, repository, serviceHost});
    run.Run();
  });
  // The exit code is 0 for a cancelled start too; the log tells the difference.
  return 0;
}
