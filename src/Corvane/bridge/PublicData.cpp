/*
 * Holds named texts in one map for the whole process; since storing an empty text erases its name,
 * a lookup gives a non-empty text or nullopt, never "".
 */
#include "bridge/PublicData.h"

#include <map>

namespace bridge {
namespace {

struct TPubData {
  std::string name;
  std::string value;
};

std::map<std::string, TPubData>& Map() {
  static std::map<std::string, TPubData> map;
  return map;
}

}  // namespace

std::optional<std::string> GetPublicData(const std::string& name) {
  auto it = Map().find(name);
  if (it == Map().end()) return std::nullopt;
  return it->second.value;
}

void SetPublicData(const std::string& name, const std::string& value) {
  if (value.empty()) {
    Map().erase(name);
  } else {
    Map()[name] = TPubData{name, value};
  }
}

}  // namespace bridge
