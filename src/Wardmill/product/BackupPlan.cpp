#include "product/BackupPlan.h"

#include "Text/Utf.h"

namespace wardmill {
namespace {

// First line of a record, and the last: a record cut short has no end line.
constexpr std::string_view kHeader = "wardmill backup 1";
constexpr std::string_view kEnd = "end";

// A relative path that stays inside the install folder: no drive, no root, no "..". A record
// is the daemon's own file, but it lies in a folder others may write to.
bool StaysInside(std::wstring_view path) {
  if (path.empty() || path[0] == L'\\' || path[0] == L'/' ||
      path.find(L':') != std::wstring_view::npos) {
    return false;
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t stop = path.find_first_of(L"\\/", start);
    if (stop == std::wstring_view::npos) stop = path.size();
    const std::wstring_view part = path.substr(start, stop - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    start = stop + 1;
  }
  return true;
}

}  // namespace

std::string BackupPlan::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  const auto put = [&](char kind, const std::vector<std::wstring>& paths) {
    for (const auto& path : paths) {
      out += kind;
      out += ' ';
      out += text::WideToUtf8(path);
      out += '\n';
    }
  };
  put('S', saved);
  put('A', added);
  put('D', addedFolders);
  out.append(kEnd).append("\n");
  return out;
}

std::optional<BackupPlan> BackupPlan::Parse(std::string_view bytes) {
  BackupPlan plan;
  bool header = false, end = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t stop = bytes.find('\n', start);
    if (stop == std::string_view::npos) return std::nullopt;  // every line ends with "\n"
    const std::string_view line = bytes.substr(start, stop - start);
    start = stop + 1;
    if (end) return std::nullopt;
    if (!header) {
      if (line != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (line == kEnd) {
      end = true;
      continue;
    }
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const std::wstring path = text::Utf8ToWide(line.substr(2));
    if (!StaysInside(path)) return std::nullopt;
    switch (line[0]) {
      case 'S': plan.saved.push_back(path); break;
      case 'A': plan.added.push_back(path); break;
      case 'D': plan.addedFolders.push_back(path); break;
      default: return std::nullopt;
    }
  }
  if (!end) return std::nullopt;
  return plan;
}

}  // namespace wardmill
