#pragma once
// Replacing the installed service folder's files with those of an unpacked service package,
// then refreshing the important-files folder when the package carries newer ones.
//
// Each replaced file is first moved aside (renamed, then moved into "_DeleteFiles"), because
// the services' running programs can be renamed but not overwritten; when the new copy cannot
// be written the old file is put back under its name.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wardmill {

class FileOps;
struct Folders;

class UpdateFilesMgr {
 public:
  UpdateFilesMgr(const Folders& folders, FileOps& files);

  // Folders without a trailing "\": the unpacked package and the service folder.
  void SetSourceDir(std::wstring dir) { sourceDir_ = std::move(dir); }
  void SetTargetDir(std::wstring dir) { targetDir_ = std::move(dir); }

  // Lists the package's service files and maps each service-folder file to its replacement.
  bool InitDiff();
  bool IsInReplaceMap(const std::wstring& path) const;
  // Replaces the mapped files, then the important files; true when both succeeded. An
  // important file that cannot be copied is logged and passed over (its version file then
  // stays old); a pre-download program that cannot be ended fails the important files.
  bool UpdateAll();

  const std::vector<std::pair<std::wstring, std::wstring>>& ReplaceMap() const { return replace_; }

  // Puts back the pre-download version file that an important-files update set aside as
  // ".~tmp" and, cut short, never put back. Called first in a run: the next update would
  // otherwise delete it when it sets the file aside again, and without one it would stay aside
  // for good.
  void PutBackLeftoverVersionFile();

 private:
  bool BuildFileList();
  bool InitMD5DiffFiles();
  bool UpdateZQServiceFiles();
  bool UpdateImportantFiles();
  bool ImportantFilesNewer(const std::wstring& src, const std::wstring& dest) const;
  // The pre-download version file that PreDownload.cfg of the service folder names; "" when
  // none.
  static std::wstring PreDownloadVersionFile(const std::wstring& serviceFolder);
  void PutBackVersionFile(const std::wstring& setAside);

  const Folders& folders_;
  FileOps& files_;
  std::wstring sourceDir_;
  std::wstring targetDir_;
  std::vector<std::wstring> fileList_;  // package files, in listing order, each once
  std::set<std::wstring> fileKeys_;     // upper-cased names of fileList_
  std::vector<std::pair<std::wstring, std::wstring>> replace_;  // service file, package file
  std::set<std::wstring> replaceKeys_;                          // upper-cased service files
};

// The name of the important files' version file, copied last.
inline constexpr wchar_t kImportantVersionFile[] = L"KqImportVer.ini";

}  // namespace wardmill
