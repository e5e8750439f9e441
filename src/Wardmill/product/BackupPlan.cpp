#include "product/BackupPlan.h"

#include "Text/Utf.h"
#include "crypto/Sha1.h"

namespace wardmill {
namespace {

// First line of a record, and the last: a record cut short has no end line. Records of an
// earlier form (without the installation line) are not read as complete.
constexpr std::string_view kHeader = "wardmill backup 2";
constexpr std::string_view kEnd = "end";
constexpr size_t kTokenChars = 64;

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

// Upper-case hexadecimal digits and "-": the installation's digest, a file's fingerprint.
bool IsToken(std::string_view text, size_t maxChars) {
  if (text.empty() || text.size() > maxChars) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-')) return false;
  }
  return true;
}

}  // namespace

std::string BackupPlan::InstallationOf(std::wstring_view pid, std::wstring_view version) {
  // A digest keeps the line one line whatever the manifest's texts hold.
  std::string bytes = text::WideToUtf8(pid);
  bytes += '\0';
  bytes += text::WideToUtf8(version);
  return crypto::SHA1DigestToHex(crypto::SHA1String(bytes));
}

std::string BackupPlan::DoneMark(std::string_view installation) {
  return "done " + std::string(installation) + "\n";
}

std::string BackupPlan::Serialize() const {
  std::string out(kHeader);
  out += "\nI " + installation + "\n";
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
  for (const auto& [path, fingerprint] : addedUserCfg) {
    out += "U " + fingerprint + " " + text::WideToUtf8(path) + "\n";
  }
  out.append(kEnd).append("\n");
  return out;
}

std::optional<BackupPlan> BackupPlan::Parse(std::string_view bytes) {
  BackupPlan plan;
  bool header = false, end = false, named = false;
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
    std::string_view rest = line.substr(2);
    if (line[0] == 'I') {
      if (named || !IsToken(rest, kTokenChars)) return std::nullopt;
      plan.installation = std::string(rest);
      named = true;
      continue;
    }
    std::string fingerprint;
    if (line[0] == 'U') {
      const size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      fingerprint = std::string(rest.substr(0, blank));
      if (!IsToken(fingerprint, kTokenChars)) return std::nullopt;
      rest.remove_prefix(blank + 1);
    }
    const std::wstring path = text::Utf8ToWide(rest);
    if (!StaysInside(path)) return std::nullopt;
    switch (line[0]) {
      case 'S': plan.saved.push_back(path); break;
      case 'A': plan.added.push_back(path); break;
      case 'D': plan.addedFolders.push_back(path); break;
      case 'U': plan.addedUserCfg[path] = fingerprint; break;
      default: return std::nullopt;
    }
  }
  if (!end || !named) return std::nullopt;
  return plan;
}

}  // namespace wardmill
