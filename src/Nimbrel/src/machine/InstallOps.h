#pragma once
// Installers as named background workers, one at a time per process (the operations object's
// install lock); the end reaches the page callback on the main thread. The running installs are
// listed in the operations object (ops::TNativeMethod::InstallList). Main thread.
#include <string>

#include "OsTools/OleVariant.h"

namespace nimbrel::machine {

// Runs the installer and waits for its end in a worker.
bool Install(const std::wstring& file, const std::wstring& cmdline,
             const ostools::OleVariant& onDone);
// Runs the installer with " /VERYSILENT" appended, its percentage followed in the shared block;
// another process running the same installer is followed instead.
bool SilentInstall(const std::wstring& file, const std::wstring& cmdline,
                   const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);
// `key`: installer file + "_" + command line of a running install, which takes the callback.
bool IsInstalling(const std::wstring& key, const ostools::OleVariant& onDone);
std::wstring GetAllInstallInfos();  // JSON array

}  // namespace nimbrel::machine
