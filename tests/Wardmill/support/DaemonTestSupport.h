#pragma once
// Helpers of the daemon's tests: a sandbox whose "system drive" is a scratch folder (so every
// maker folder lies below it), captured log lines, folder snapshots, and in-process doubles of
// the extraction and of the outside repository and service-host libraries.
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binders/OutsidePorts.h"
#include "support/TestSupport.h"
#include "util/FileOps.h"
#include "util/Folders.h"
#include "zip/Unzip.h"

namespace wardmill_test {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::wstring Root() const { return scratch_.path(); }  // with "\"
  wardmill::Folders folders;
  std::vector<std::wstring> lines;   // daemon log
  std::vector<std::wstring> traces;  // trace log
  bool Logged(std::wstring_view part) const;
  std::wstring AllLines() const;

 private:
  testing_support::ScratchDir scratch_;
};

// Writes the file, creating its folders.
void PutFile(const std::wstring& path, const std::string& bytes);
std::string GetFile(const std::wstring& path);
bool Exists(const std::wstring& path);
// UTF-8 source text in the system code page.
std::string Ansi(const std::wstring& text);

// Everything below the folder, relative paths upper-cased: each file -> "size:sha1", each
// folder (its path ending in "\") -> "folder", so that a folder left behind shows too.
using Snapshot = std::map<std::wstring, std::string>;
Snapshot TakeSnapshot(const std::wstring& folder);
std::string Fingerprint(const std::string& bytes);

// Files of a package: relative path ("\" separators) -> bytes.
using PackageFiles = std::vector<std::pair<std::wstring, std::string>>;
// The snapshot of a folder that holds exactly these files (and so their folders).
Snapshot SnapshotOf(const PackageFiles& files);

// Extraction from packages registered by archive path (the archive file must exist, as the
// daemon checks that first). A package registered as refused fails without writing anything.
class FakeExtractor : public wardmill::Extractor {
 public:
  void Register(const std::wstring& archive, PackageFiles files, bool refused = false);
  bool Extract(const std::wstring& archive, const std::wstring& folder, const std::wstring& mask,
               std::wstring& error) override;
  std::vector<std::wstring> extracted;  // archive paths, in call order

 private:
  std::map<std::wstring, std::pair<PackageFiles, bool>> packages_;
};

class FakeRepository : public wardmill::AppRepository {
 public:
  struct Record {
    std::wstring version, path, params;
  };
  std::map<std::wstring, Record> records;
  std::vector<std::wstring> installs;  // pid of each InstallAppToRepo
  int releases = 0;
  std::function<void()> onQuery;    // may throw, as an outside module may
  std::function<void()> onInstall;  // called as InstallAppToRepo begins
  int QueryAppRepo(const std::wstring& pid, std::wstring& version, std::wstring& appPath,
                   std::wstring& funcParams) override;
  int InstallAppToRepo(const std::wstring& pid, const std::wstring& version,
                       const std::wstring& appPath, std::wstring& funcParams) override;
  void Release() override { ++releases; }
};

class FakeServiceHost : public wardmill::ServiceHost {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> added;
  bool InstallService(const std::wstring&, const std::wstring&, const std::wstring&) override {
    return false;
  }
  bool AddService(const std::wstring& id, const std::wstring& arguments) override {
    added.emplace_back(id, arguments);
    return true;
  }
};

// The real file operations, counting every step; the steps listed in `failAt` (1-based) fail
// with ERROR_ACCESS_DENIED instead of running.
class StepFailingFileOps : public wardmill::FileOps {
 public:
  std::vector<int> failAt;
  // Also fails every step for which this answers true (operation name, path).
  std::function<bool(const std::wstring&, const std::wstring&)> failIf;
  int steps = 0;
  std::vector<std::wstring> log;  // "<step> <operation> <path>"
  std::vector<int> failed;        // the steps that were made to fail

  bool CreateFolder(const std::wstring& folder) override;
  bool Copy(const std::wstring& from, const std::wstring& to) override;
  bool Move(const std::wstring& from, const std::wstring& to) override;
  bool Delete(const std::wstring& file) override;
  bool RemoveFolder(const std::wstring& folder) override;
  bool Flush(const std::wstring& file) override;
  bool SetNormal(const std::wstring& path) override;
  bool WriteWhole(const std::wstring& path, std::string_view bytes) override;
  void DeleteTree(const std::wstring& folder) override;

 private:
  bool Step(const wchar_t* what, const std::wstring& path);
};

// The folder of the test programs and fakes (the build's bin folder).
std::wstring BinDir();
// Copies a test double of the fakes folder to `target` (creating its folder).
void PlaceFake(const std::wstring& fakeName, const std::wstring& target);
// A running copy of the file holder (holding `holdFile` when given), ended with the object.
// Empty when it did not come up within a few seconds.
class Holder {
 public:
  Holder(const std::wstring& program, const std::wstring& holdFile = L"");
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  explicit operator bool() const { return process_ != nullptr; }
  HANDLE get() const { return process_; }

 private:
  HANDLE process_ = nullptr;
};
// Waits (bounded) for a process to end and returns its exit code; nullopt on time-out.
std::optional<DWORD> WaitExit(HANDLE process, DWORD ms = 10000);

}  // namespace wardmill_test
