#include "product/ProductInstaller.h"

#include <windows.h>

#include <set>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/Handle.h"
#include "binders/OutsidePorts.h"
#include "product/InstallProduct.h"
#include "product/PendingInstalls.h"
#include "util/DaemonKv.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Folders.h"
#include "util/Version.h"
#include "zip/Unzip.h"

namespace wardmill {
namespace {

// Sizes of the texts handed to the outside libraries, in characters (bytes for the ANSI one),
// terminator included.
constexpr size_t kFuncParamsChars = 1024;
constexpr size_t kServiceArgsBytes = 1024;

// The product packages: files whose extension is exactly ".dat" (the system's own matching of
// "*.dat" also finds "x.data" through its short name).
std::vector<std::wstring> PackageFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder + L"*.dat").c_str(), &data));
  if (!find) return names;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring name = data.cFileName;
    if (name.size() > 4 && win::WideEqualsNoCase(name.substr(name.size() - 4), L".dat")) {
      names.push_back(name);
    }
  } while (::FindNextFileW(find.get(), &data));
  return names;
}

std::wstring Cut(std::wstring text, size_t withTerminator) {
  if (text.size() >= withTerminator) text.resize(withTerminator - 1);
  return text;
}

// Cuts a text to what its ANSI form fits into a buffer of that many bytes, terminator included.
std::wstring CutAnsi(const std::wstring& text, size_t bytes) {
  std::wstring out = text;
  while (!out.empty() && win::WideToAnsi(out).size() >= bytes) out.pop_back();
  return out;
}

class ArchiveRun {
 public:
  ArchiveRun(const ProductDeps& deps, bool& result) : deps_(deps), result_(result) {}

  void InstallEntry(const std::shared_ptr<PackageBinding>& entry, const std::wstring& unpack) {
    InstallProduct product(deps_.folders, deps_.files, entry, unpack);
    product.PrepareInstallDir();
    const std::wstring main = entry->Main();
    bool mainExists = true;
    if (!main.empty()) {
      const auto path = CombinePath(product.InstallDir() + L"\\", main);
      mainExists = path && win::FileExists(*path);
    }
    std::wstring version, appPath, funcParams;
    const std::wstring pid = entry->Pid();
    const bool registered = deps_.repository.QueryAppRepo(pid, version, appPath, funcParams) == 0;
    // A skipped entry's package is there too: its folder is no abandoned installation.
    handled_.insert(UpperText(product.InstallDir()));
    if (registered && mainExists && !IsNewer(version, entry->Version())) return;

    if (!product.RealInstall()) {
      result_ = false;
      Log(Fmt(L"安装产品[name:%s,pid:%s] 失败,请检查", {entry->Name(), pid}));
      return;
    }
    if (!entry->Svc()->Id().empty()) {
      deps_.serviceHost.AddService(entry->Svc()->Id(),
                                   CutAnsi(ServiceHostArgs(*entry), kServiceArgsBytes));
    }
    std::wstring params = Cut(RepositoryParams(*entry), kFuncParamsChars);
    deps_.repository.InstallAppToRepo(pid, entry->Version(), product.RecordedDir(), params);
  }

  // The installations noted as under way whose folders no entry of this run reached: their
  // packages are gone, and nothing else would ever look at them again.
  void SettleAbandoned() {
    for (const auto& note : PendingNotes(deps_.folders)) {
      auto entry = std::make_shared<PackageBinding>();
      entry->LoadFromString(text::Utf8ToWide(ReadFileText(note)));  // as InstallProduct wrote it
      InstallProduct product(deps_.folders, deps_.files, entry, L"");
      if (!product.ResolveInstallDir()) {
        deps_.files.Delete(note);  // names no folder: leads nowhere
        continue;
      }
      if (!handled_.count(UpperText(product.InstallDir()))) {
        product.SettleAbandoned(RecordsInstallation(*entry, product));
      }
    }
    // A held-file note whose package is gone would hold nothing back again.
    std::set<std::wstring> reached;
    for (const auto& folder : handled_) reached.insert(HeldNotePath(deps_.folders, folder));
    bool dropped = false;
    for (const auto& note : HeldNotes(deps_.folders)) {
      if (!reached.count(note)) dropped = deps_.files.Delete(note) || dropped;
    }
    if (dropped) deps_.files.RemoveFolder(deps_.folders.PendingInstallsFolder());  // when empty
  }

 private:
  // Whether the repository records the entry's version in its install folder. It is told of
  // an installation only once the installation is whole.
  bool RecordsInstallation(PackageBinding& entry, const InstallProduct& product) {
    std::wstring version, appPath, funcParams;
    try {
      return deps_.repository.QueryAppRepo(entry.Pid(), version, appPath, funcParams) == 0 &&
             version == entry.Version() &&
             UpperText(WithoutTrailingBackslash(appPath)) == UpperText(product.InstallDir());
    } catch (const std::exception& e) {
      Log(L"TDemoInstallProductMgr.DoInstallProducs err :" + win::AnsiToWide(e.what()));
      return false;
    }
  }

  const ProductDeps& deps_;
  bool& result_;
  // Upper-cased install folders of this run's entries, installed into or skipped.
  std::set<std::wstring> handled_;
};

}  // namespace

ManifestLoad LoadJsonDemonInstall(const std::wstring& path) {
  Log(L"begin TDemoInstallProductMgr.LoadJsonDemonInstall ");
  ManifestLoad load;
  try {
    if (win::FileExists(path)) {
      load.manifest = std::make_shared<InstallManifest>();
      load.manifest->LoadFromString(win::StreamToText(ReadFileText(path)));
      load.ok = true;
    } else {
      load.error = L"未找到相关InstallManifest.jsonn配置文件:" + path;
    }
  } catch (const std::exception& e) {
    load.error = win::AnsiToWide(e.what());
    load.manifest.reset();
    Log(L"TDemoInstallProductMgr.LoadJsonDemonInstall err :" + load.error);
  }
  Log(L"end TDemoInstallProductMgr.LoadJsonDemonInstall");
  return load;
}

std::wstring RepositoryParams(PackageBinding& entry) {
  const auto svc = entry.Svc();
  return L"Name=" + KvEscape(entry.Name()) + L";main=" + KvEscape(entry.Main()) +
         L";exccmd=;SvcID=" + KvEscape(svc->Id()) + L";SvcBin=" + KvEscape(svc->Bin()) +
         L";EventPlan=" + KvEscape(svc->EventPlan()) + L";";
}

std::wstring ServiceHostArgs(PackageBinding& entry) {
  const auto svc = entry.Svc();
  return L"SvcBin=" + svc->Bin() + L";EventPlan=" + svc->EventPlan() + L";SvcVer=" +
         entry.Version() + L";";
}

bool DoProductInstall(const ProductDeps& deps) {
  bool result = true;
  Log(L"begin TDemoInstallProductMgr.DoInstallProducs ");
  const std::wstring folder = deps.folders.ProgramFolder();
  ArchiveRun run(deps, result);
  for (const auto& name : PackageFiles(folder)) {
    const std::wstring unpack = folder + name.substr(0, name.size() - 4) + L"Tmp\\";
    try {
      // A folder left by an earlier run must not add its files to this package.
      deps.files.DeleteTree(unpack);
      deps.files.CreateFolder(unpack);
      const UnzipResult unzip = ForgeUnZipFile(deps.extractor, folder + name, unpack, L"*.*");
      if (!unzip.ok) {
        Log(Fmt(L"ForgeUnZipFile Fail [src:%s,Des:%s,Err:%s]",
                {folder + name, unpack, unzip.error}));
      } else if (const ManifestLoad load = LoadJsonDemonInstall(unpack + L"InstallManifest.json");
                 load.ok) {
        const auto apps = load.manifest->Apps();
        for (int i = 0; i < apps->Count(); ++i) run.InstallEntry(apps->Package(i), unpack);
      }
    } catch (const std::exception& e) {
      Log(L"TDemoInstallProductMgr.DoInstallProducs err :" + win::AnsiToWide(e.what()));
      deps.files.DeleteTree(unpack);
      return false;
    }
    deps.files.DeleteTree(unpack);
  }
  run.SettleAbandoned();
  Log(L"end TDemoInstallProductMgr.DoInstallProducs");
  return result;
}

}  // namespace wardmill
