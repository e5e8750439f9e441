#pragma once
// The installation manifest "InstallManifest.json" that every package carries: a root with the
// list "apps" of package entries, each naming its repository id, version, install folder, main
// program, user configuration files and service. Every value is read as text. Pure code.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "manifest/JsonBinding.h"

namespace wardmill {

// The package's service for the service-host library.
class SvcBinding : public JsonDataBinding {
 public:
  using JsonDataBinding::JsonDataBinding;
  bool Implements(const InterfaceId& id) const override {
    return id == ids::kJsonSvcType || JsonDataBinding::Implements(id);
  }
  std::wstring Interval() { return ReadText(L"interval"); }
  std::wstring RunAs() { return ReadText(L"runas"); }
  std::wstring Id() { return ReadText(L"id"); }
  std::wstring Bin() { return ReadText(L"bin"); }
  std::wstring EventPlan() { return ReadText(L"eventplan"); }
  void SetInterval(std::wstring v) { WriteText(L"interval", std::move(v)); }
  void SetRunAs(std::wstring v) { WriteText(L"runas", std::move(v)); }
  void SetId(std::wstring v) { WriteText(L"id", std::move(v)); }
};

// Joins a folder and a relative name into a full path; nullopt when that is impossible.
using PathJoiner =
    std::function<std::optional<std::wstring>(const std::wstring&, const std::wstring&)>;

// The list "ImportantFiles" of a package entry: its elements are bare JSON values.
class ImportantFilesList : public JsonDataBindingList {
 public:
  explicit ImportantFilesList(json::IJsonValuePtr node) : JsonDataBindingList(std::move(node)) {}
  // A typed list answers as a binding and as its own type; the generic list is its workings.
  bool Implements(const InterfaceId& id) const override {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): not as the generic list, on purpose
    return id == ids::kJsonImportantFilesTypeList || JsonDataBinding::Implements(id);
  }
  // The element at the index, or nullptr.
  json::IJsonValuePtr Value(int index) {
    const auto item = Item(index);
    return item ? item->HeldNode() : nullptr;
  }
};

class PackageBinding : public JsonDataBinding {
 public:
  using JsonDataBinding::JsonDataBinding;
  void Clear() override;
  bool Implements(const InterfaceId& id) const override {
    return id == ids::kJsonInstalledPackageType || JsonDataBinding::Implements(id);
  }

  std::wstring Path() { return ReadText(L"path"); }
  std::wstring Main() { return ReadText(L"main"); }
  std::wstring Version() { return ReadText(L"version"); }
  std::wstring ResData() { return ReadText(L"ResData"); }
  std::wstring Name() { return ReadText(L"name"); }
  std::wstring Pid() { return ReadText(L"pid"); }
  void SetPath(std::wstring v) { WriteText(L"path", std::move(v)); }
  void SetMain(std::wstring v) { WriteText(L"main", std::move(v)); }
  void SetVersion(std::wstring v) { WriteText(L"version", std::move(v)); }
  void SetResData(std::wstring v) { WriteText(L"ResData", std::move(v)); }
  void SetName(std::wstring v) { WriteText(L"name", std::move(v)); }
  void SetPid(std::wstring v) { WriteText(L"pid", std::move(v)); }

  // Made (as an empty object or list) when missing; the same binding until Clear.
  std::shared_ptr<SvcBinding> Svc();
  std::shared_ptr<ImportantFilesList> ImportantFiles();

  // Whether `file` is a user configuration file, which an installation never overwrites:
  // without a "usercfg" list every file is; otherwise the files that the list names,
  // relative to `baseFolder`, compared without regard to case.
  bool IsUserCfg(const std::wstring& file, const std::wstring& baseFolder, const PathJoiner& join);

 private:
  std::shared_ptr<SvcBinding> svc_;
  std::shared_ptr<ImportantFilesList> importantFiles_;
};

class PackageList : public JsonDataBindingList {
 public:
  explicit PackageList(json::IJsonValuePtr node);
  bool Implements(const InterfaceId& id) const override {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): not as the generic list, on purpose
    return id == ids::kJsonInstalledPackageTypeList || JsonDataBinding::Implements(id);
  }
  std::shared_ptr<PackageBinding> Package(int index) {
    return std::static_pointer_cast<PackageBinding>(Item(index));
  }
};

class InstallManifest : public JsonDataBinding {
 public:
  using JsonDataBinding::JsonDataBinding;
  void Clear() override;
  bool Implements(const InterfaceId& id) const override {
    return id == ids::kJsonDemoInstallType || JsonDataBinding::Implements(id);
  }
  // The package entries in install order (an empty list is made when "apps" is missing).
  std::shared_ptr<PackageList> Apps();

 private:
  std::shared_ptr<PackageList> apps_;
};

}  // namespace wardmill
