// Installing a 100 MB product package of 2,000 files (unpack, backup, install, removal of the
// unpack folder) as a ratio to plain extraction of the same archive into an empty folder,
// measured alternately in the same run. A ratio of 0.5 means installing costs twice the
// extraction. A second figure installs over the previous installation (everything is backed
// up and replaced).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "binders/OutsidePorts.h"
#include "common/AlternatingRuns.h"
#include "product/ProductInstaller.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Folders.h"
#include "zip/ZipExtractor.h"
#include "zip/ZipFiles.h"
#include "zipbuild/PackageArchive.h"

namespace {

// Integer division spreads the 104,857,600 bytes as 52,428 per file on average, and five rounds
// give each printed median a true middle value.
constexpr int kFiles = 2000;
constexpr std::size_t kTotalBytes = 100u << 20;
constexpr int kRounds = 5;

// Nothing recorded: every run installs.
class NoRepository : public wardmill::AppRepository {
 public:
  // Answers at once and leaves the three out strings untouched, so no run depends on what an
  // earlier one installed.
  int QueryAppRepo(const std::wstring&, std::wstring&, std::wstring&, std::wstring&) override {
    return 1;
  }
  int InstallAppToRepo(const std::wstring&, const std::wstring&, const std::wstring&,
                       std::wstring&) override {
    return 0;
  }
  void Release() override {}
};
class NoServiceHost : public wardmill::ServiceHost {
 public:
  // Neither method of this host reaches the Windows service manager, so the runs leave no service
  // behind.
  bool InstallService(const std::wstring&, const std::wstring&, const std::wstring&) override {
    return false;
  }
  bool AddService(const std::wstring&, const std::wstring&) override { return true; }
};

// Wall time from the steady clock, which a change of the system time cannot bend.
double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t CountFiles(const std::wstring& folder) {
  std::vector<std::wstring> files;
  wardmill::ListFiles(folder, files);
  return files.size();
}

}  // namespace

int wmain() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"wardmill-bench\\";
  // A failed run returns before its clean-up, so its tree may still lie here and would spoil the
  // file counts.
  wardmill::DeleteDirTree(root);
  // The install folder has no closing backslash because the check appends "_Backup" to it; code
  // that means its contents adds the backslash itself.
  const std::wstring pkg = root + L"pkg\\", plain = root + L"plain\\", install = root + L"install";
  win::CreateFolderTree(pkg);

  // The package: files of varied sizes in 20 folders, about half compressible.
  zipbuild::ZipWriter zip;
  const std::string manifest =
      "{\"apps\":[{\"pid\":\"BENCH\",\"name\":\"bench\",\"version\":"
      "\"V1.0.0\",\"path\":\"" +
      win::WideToAnsi(install) + "\",\"usercfg\":[]}]}";
  // The path holds single backslashes, which JSON reads as escapes: C:\T must be stored as C:\\T.
  std::string escaped;
  for (char c : manifest) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  zip.Add(L"InstallManifest.json", escaped);
  std::size_t total = 0;
  for (int i = 0; i < kFiles; ++i) {
    // Sizes run from 26,214 to 78,641 bytes: file 0 gets 26,214, file 1 gets 26,214 + 7,919 =
    // 34,133, and file 7 wraps round to 26,214 + 3,005 = 29,219.
    const std::size_t size = (kTotalBytes / kFiles) / 2 + (i * 7919u) % (kTotalBytes / kFiles);
    zip.Add(L"dir" + std::to_wstring(i % 20) + L"/sub/file" + std::to_wstring(i) + L".bin",
            zipbuild::PackageFileBytes(std::uint32_t(i), size));
    total += size;
  }
  {
    // The block frees the whole archive from memory before the timed runs start.
    const std::string bytes = zip.Finish();
    HANDLE f = ::CreateFileW((pkg + L"Product.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    ::CloseHandle(f);
    std::printf("# package: %d files, %.1f MB unpacked, %.1f MB archive\n", kFiles, total / 1e6,
                bytes.size() / 1e6);
  }

  wardmill::Folders folders = wardmill::Folders::OfSystem(L"bench");
  // Places the program in the folder that holds Product.dat; no file of this name is written here.
  folders.programPath = pkg + L"Wardmill.exe";
  wardmill::ZipExtractor extractor;
  NoRepository repository;
  NoServiceHost host;
  const wardmill::ProductDeps deps{folders, wardmill::RealFileOps(), extractor, repository, host};

  bool ok = true;
  const auto extract = [&] {
    std::wstring error;
    // The call stands left of "&& ok" so that it still runs after a failure, while one failure
    // keeps ok false to the end.
    ok = zip::ExtractArchiveFile(pkg + L"Product.dat", plain, {}, &error) && ok;
  };
  const auto installRun = [&] { ok = wardmill::DoProductInstall(deps) && ok; };

  std::vector<double> fresh, update, base;
  // The order matters: deletions stay outside the clock, the fresh install needs an empty target,
  // and the reinstall needs the one just made.
  for (int round = 0; round < kRounds; ++round) {
    wardmill::DeleteDirTree(plain);
    base.push_back(Seconds(extract));
    wardmill::DeleteDirTree(install + L"\\");
    fresh.push_back(Seconds(installRun));
    update.push_back(Seconds(installRun));  // over the installation just made
  }
  // The work was done: every file extracted and installed, byte for byte as the last file.
  const std::wstring sample = L"dir19\\sub\\file1999.bin";
  // The extra file is InstallManifest.json. File 1999 lies in dir19 because 1999 % 20 = 19. Only
  // the last round's folders are left to inspect; ok carries the results of the earlier rounds.
  ok = ok && CountFiles(plain) == kFiles + 1 && CountFiles(install) == kFiles + 1 &&
       wardmill::ReadFileText(plain + sample) == wardmill::ReadFileText(install + L"\\" + sample) &&
       !win::FolderExists(install + L"_Backup");
  if (!ok) {
    std::printf("install_bench FAILED: the work was not done\n");
    return 1;
  }

  std::vector<double> freshRatio, updateRatio;
  for (int i = 0; i < kRounds; ++i) {
    // Dividing within a round lets a slowdown of the whole round cancel out: 2 s of extraction
    // against 5 s of installing gives 0.40.
    freshRatio.push_back(base[i] / fresh[i]);
    updateRatio.push_back(base[i] / update[i]);
  }
  const auto report = [](const char* name, const std::vector<double>& r) {
    const bench::Spread s = bench::SpreadOf(r);
    std::printf("%s %.2f (min %.2f, max %.2f)\n", name, s.median, s.min, s.max);
  };
  report("install_vs_extract_ratio", freshRatio);
  report("reinstall_vs_extract_ratio", updateRatio);
  // These medians are taken separately, so their quotient may differ from the median ratios above.
  std::printf("# extraction %.2f s, install %.2f s, reinstall %.2f s (medians of %d)\n",
              bench::SpreadOf(base).median, bench::SpreadOf(fresh).median,
              bench::SpreadOf(update).median, kRounds);
  wardmill::DeleteDirTree(root);
  return 0;
}
