#pragma once
// The script of a page extension that loads a module's JavaScript client on first use: a
// getter of the global `name` that loads the script loader once (when the page has no Ajax
// object), asks the loader for the module's client and keeps it in window['$' + name]; a
// setter that replaces it. Pure code: builds natively too.
#include <string>

namespace bridge {

struct ExtensionSpec {
  std::wstring name;        // the global, e.g. "nimbrel"
  std::wstring moduleUrl;   // e.g. "https://native://public://Nimbrel.dll"
  std::wstring scriptPath;  // relative to the program folder, e.g. "public\ajax.js"
};

std::wstring ExtensionCode(const ExtensionSpec& extension);

}  // namespace bridge
