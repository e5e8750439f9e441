#include "ZipExtract.h"

#include <set>
#include <vector>

#include "Text/Utf.h"

namespace zip {
namespace {

// Device names the system opens instead of a file of that name, with or without an extension.
bool IsReservedDeviceName(std::wstring_view piece) {
  std::wstring base(piece.substr(0, piece.find(L'.')));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (auto& c : base) c = text::AsciiLower(c);
  static const wchar_t* const kNames[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"};
  for (const wchar_t* n : kNames)
    if (base == n) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0)) {
    const wchar_t d = base[3];
    return (d >= L'1' && d <= L'9') || d == L'\x00B9' || d == L'\x00B2' || d == L'\x00B3';
  }
  return false;
}

bool IsBadCharacter(wchar_t c) {
  return c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

std::wstring Folded(const std::wstring& path) {
  std::wstring out(path);
  for (auto& c : out) c = text::WideLower(c);
  return out;
}

bool Refuse(std::wstring* error, const std::wstring& text) {
  if (error) *error = L"zip: " + text;
  return false;
}

}  // namespace

std::wstring CheckEntryName(std::wstring_view name, std::wstring* why) {
  auto refuse = [&](const wchar_t* reason) {
    if (why) *why = reason;
    return std::wstring();
  };
  if (name.empty()) return refuse(L"empty name");
  std::wstring path(name);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  if (path[0] == L'\\') return refuse(L"absolute path");
  if (path.find(L':') != std::wstring::npos) return refuse(L"drive prefix or ':' in the name");
  for (wchar_t c : path)
    if (IsBadCharacter(c)) return refuse(L"character a file name cannot hold");
  if (path.back() == L'\\') path.pop_back();  // a folder entry
  std::wstring out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring piece = path.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) return refuse(L"empty path piece");
    if (piece == L".") continue;
    if (piece == L"..") return refuse(L"\"..\" in the path");
    // The system drops trailing dots and blanks of a name (".. " would become "..").
    if (piece.back() == L'.' || piece.back() == L' ')
      return refuse(L"name ends with a dot or blank");
    if (IsReservedDeviceName(piece)) return refuse(L"reserved device name");
    if (!out.empty()) out += L'\\';
    out += piece;
  }
  if (out.empty()) return refuse(L"empty name");
  return out;
}

bool ExtractAll(Archive& archive, FolderSink& sink, const ExtractLimits& limits,
                std::wstring* error) {
  // Everything is checked before the first byte is written.
  struct Planned {
    const Entry* entry;
    std::wstring path;
  };
  std::vector<Planned> plan;
  std::set<std::wstring> files, folders;  // folded paths
  std::uint64_t total = 0;
  for (const Entry& entry : archive.Entries()) {
    const std::wstring what = L"entry \"" + entry.name + L"\": ";
    std::wstring why;
    std::wstring path = CheckEntryName(entry.name, &why);
    if (path.empty()) return Refuse(error, what + why);
    if (!sink.ResolvesInside(path))
      return Refuse(error, what + L"resolves outside the target folder");
    const bool folder = entry.IsFolder() && !entry.IsSymlink();
    if (!folder) {
      if (!archive.CanRead(entry)) return Refuse(error, archive.LastError().substr(5));
      if (entry.size > limits.maxEntrySize)
        return Refuse(error, what + L"larger than the entry limit");
      total += entry.size;
      if (total > limits.maxTotalSize)
        return Refuse(error, L"archive unpacks to more than the limit");
    }
    const std::wstring folded = Folded(path);
    (folder ? folders : files).insert(folded);
    for (std::size_t cut = folded.find(L'\\'); cut != std::wstring::npos;
         cut = folded.find(L'\\', cut + 1))
      folders.insert(folded.substr(0, cut));
    plan.push_back({&entry, std::move(path)});
  }
  for (const std::wstring& f : files)
    if (folders.count(f)) return Refuse(error, L"\"" + f + L"\" is both a file and a folder");

  std::set<std::wstring> made;  // folders made so far (folded)
  auto makeFolder = [&](const std::wstring& folder) {
    if (made.count(Folded(folder))) return true;
    if (!sink.MakeFolder(folder)) return false;
    made.insert(Folded(folder));
    return true;
  };
  for (const Planned& p : plan) {
    if (p.entry->IsFolder() && !p.entry->IsSymlink()) {
      if (!makeFolder(p.path)) return Refuse(error, L"folder \"" + p.path + L"\" cannot be made");
      continue;
    }
    const std::size_t slash = p.path.rfind(L'\\');
    if (slash != std::wstring::npos && !makeFolder(p.path.substr(0, slash)))
      return Refuse(error, L"folder of \"" + p.path + L"\" cannot be made");
    std::unique_ptr<FileWriter> file = sink.NewFile(p.path);
    if (!file) return Refuse(error, L"file \"" + p.path + L"\" cannot be created");
    const bool read = archive.Read(
        *p.entry, [&](const char* data, std::size_t size) { return file->Write(data, size); },
        limits.maxEntrySize);
    const bool closed = file->Close();
    if (!read || !closed) {
      sink.RemoveFile(p.path);
      return Refuse(error, read ? L"file \"" + p.path + L"\" cannot be written"
                                : archive.LastError().substr(5));
    }
  }
  return true;
}

}  // namespace zip
