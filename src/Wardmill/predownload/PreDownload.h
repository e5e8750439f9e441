#pragma once
// The pre-download step: registers or unregisters the pre-download program with the keeper
// library, makes the paths of "PreDownload.cfg" absolute, records the program as a client and
// can ask for one immediate pre-download run.
#include <functional>
#include <memory>
#include <string>

namespace wardmill {

class KeeperBinder;
struct Folders;

struct PreDownloadRequest {
  std::wstring predownInstall;        // "1" register, "2" unregister, other: nothing
  std::wstring predownloadRunAtOnce;  // "1" with "1" above: one immediate run
};

// The keeper binder is made on first need through `keeper`.
void WriteZqServiceCfg(const Folders& folders, const PreDownloadRequest& request,
                       const std::function<KeeperBinder&()>& keeper);

// Makes the key's path absolute below `base` ("[PID]" replaced when asked); a value that
// cannot be made absolute stays as it is.
void ConvertPathToAbsolut(const std::wstring& file, const std::wstring& section,
                          const std::wstring& key, bool replacePid, const std::wstring& pid,
                          const std::wstring& base);

}  // namespace wardmill
