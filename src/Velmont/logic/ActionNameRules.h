#pragma once
// Names of business actions: namespace + "." + method, and the libraries that may take a
// namespace's calls. Pure code.
#include <optional>
#include <string>
#include <string_view>

namespace velmont::logic {

struct ActionName {
  std::string nameSpace;
  std::string method;
};

// Split at the first "."; both parts trimmed and not empty, else nullopt.
std::optional<ActionName> SplitActionName(std::string_view name);

// A namespace that may name a library beside the program: a plain name of letters, digits and
// "_" only. Anything else (a drive, a UNC or relative path, dots, blanks) names no library:
// a page must not make the program load a module from an arbitrary place.
bool IsPlainLibraryName(std::string_view nameSpace);

}  // namespace velmont::logic
