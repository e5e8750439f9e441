/*
 * Gives typed access to a JSON install document: the root hands out a package list, and a package
 * hands out its service node and file list. These child bindings are built on first use through
 * ChildNode, which stores a missing child in its parent, so merely asking for one can change the
 * document. Each parent caches what it built until its Clear runs, which the loaders and SetJson
 * do before they take a new node.
 */
#include "manifest/InstallManifest.h"

#include "Text/Utf.h"

namespace wardmill {

// Reached through the virtual call in SetJson and the loaders, so the children of the previous
// document are not handed out for the new one. A caller that still holds such a child goes on
// working on the old node.
void PackageBinding::Clear() {
  svc_.reset();
  importantFiles_.reset();
  JsonDataBinding::Clear();
}

std::shared_ptr<SvcBinding> PackageBinding::Svc() {
  if (!svc_) svc_ = std::make_shared<SvcBinding>(ChildNode(L"svc", false));
  return svc_;
}

std::shared_ptr<ImportantFilesList> PackageBinding::ImportantFiles() {
  if (!importantFiles_) {
    importantFiles_ = std::make_shared<ImportantFilesList>(ChildNode(L"ImportantFiles", true));
  }
  return importantFiles_;
}

bool PackageBinding::IsUserCfg(const std::wstring& file, const std::wstring& baseFolder,
                               const PathJoiner& join) {
  const json::IJsonObjectPtr object = AsObject();
  if (!object) return true;
  const json::IJsonValuePtr list = object->Values(L"usercfg");
  if (!list) return true;
  // A "usercfg" of another kind protects no file, whereas a missing one protects every file.
  if (list->Kind() != json::jvArray) return false;
  const json::IJsonArrayPtr array = list->AsArray();
  for (int i = 0; i < array->Count(); ++i) {
    const std::optional<std::wstring> path = join(baseFolder, array->Items(i)->AsString());
    // A name that cannot be joined is passed over, and the rest of the list still counts.
    if (path && text::WideEqualsNoCase(*path, file)) return true;
  }
  return false;
}

// The factory makes every item a PackageBinding, which the unchecked static cast in Package relies
// on.
PackageList::PackageList(json::IJsonValuePtr node)
    : JsonDataBindingList(std::move(node), [](json::IJsonValuePtr item) {
        return std::make_shared<PackageBinding>(std::move(item));
      }) {}

void InstallManifest::Clear() {
  apps_.reset();
  JsonDataBinding::Clear();
}

std::shared_ptr<PackageList> InstallManifest::Apps() {
  if (!apps_) apps_ = std::make_shared<PackageList>(ChildNode(L"apps", true));
  return apps_;
}

}  // namespace wardmill
