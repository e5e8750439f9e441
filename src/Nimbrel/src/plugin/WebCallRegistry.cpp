/*
 * Keeps the registered classes in a list, in order of registration, with a map from lower-case
 * name to list position. Registration fills both, lookup goes through the map, and release empties
 * both so that names can be registered anew. Nothing here locks, so registering or releasing must
 * not overlap a lookup.
 */
#include "WebCallRegistry.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "Text/Utf.h"

namespace nimbrel::plugin {
namespace {

struct Registry {
  // Entries are held by pointer, so a reference from RegisterWebCall stays valid while the vector
  // grows.
  std::vector<std::pair<std::wstring, std::unique_ptr<TWebCallInfo>>> entries;
  std::unordered_map<std::wstring, int> index;  // lower-case name -> first entry
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::wstring Lower(const std::wstring& name) {
  std::wstring lower = name;
  for (wchar_t& c : lower) c = text::WideLower(c);
  return lower;
}

}  // namespace

TWebCallInfo& RegisterWebCall(const std::wstring& name, const WebClass& webClass, bool keepInstance,
                              bool async) {
  Registry& r = TheRegistry();
  auto info =
      std::make_unique<TWebCallInfo>(TWebCallInfo{&webClass, async, keepInstance, true, nullptr});
  TWebCallInfo& added = *info;
  // An existing key is kept, so a name registered twice, even in other letter case, still finds
  // its first entry.
  r.index.emplace(Lower(name), int(r.entries.size()));
  r.entries.emplace_back(name, std::move(info));
  return added;
}

TWebCallInfo* FindWebCall(const std::wstring& name, int& index) {
  Registry& r = TheRegistry();
  const auto it = r.index.find(Lower(name));
  if (it == r.index.end()) {
    index = -1;
    return nullptr;
  }
  index = it->second;
  return r.entries[size_t(index)].second.get();
}

void ReleaseWebCallRegistry() {
  Registry& r = TheRegistry();
  for (size_t i = r.entries.size(); i-- > 0;) {
    TWebCallInfo& info = *r.entries[i].second;
    try {
      if (info.keepInstance && info.ownsInstance) info.instance.reset();
    } catch (...) {
      // A failing destructor must not stop the unload of the other entries.
    }
  }
  r.entries.clear();
  r.index.clear();
}

}  // namespace nimbrel::plugin
