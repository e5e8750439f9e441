#pragma once
// The process-wide public data of the page functions Get and Set: ANSI names to texts.
// Main thread only.
#include <optional>
#include <string>

namespace bridge {

std::optional<std::string> GetPublicData(const std::string& name);
// An empty value removes the entry.
void SetPublicData(const std::string& name, const std::string& value);

}  // namespace bridge
