// Native stand-in of the system parts: UTF-8 as the ANSI code page, stdio files, and a
// comparison that orders letters case-blind first (as the user locale does).
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "JsonPlatform.h"
#include "Text/Utf.h"

namespace json::jsonplatform {

std::wstring AnsiToWide(std::string_view bytes) { return text::Utf8ToWide(bytes); }
std::string WideToAnsi(std::wstring_view t) { return text::WideToUtf8(t); }

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueStdFile = std::unique_ptr<std::FILE, FileCloser>;

UniqueStdFile Open(const std::wstring& fileName, const char* mode) {
  UniqueStdFile f(std::fopen(text::WideToUtf8(fileName).c_str(), mode));
  if (!f) throw std::system_error(errno, std::generic_category(), "cannot open file");
  return f;
}

}  // namespace

std::string ReadFileBytes(const std::wstring& fileName) {
  UniqueStdFile f = Open(fileName, "rb");
  std::string bytes;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) bytes.append(buf, n);
  if (std::ferror(f.get())) throw std::system_error(EIO, std::generic_category(), "read failed");
  return bytes;
}

// Whole or not at all, as on Windows: a temporary file beside the target, renamed over it.
void WriteFileBytes(const std::wstring& fileName, std::string_view bytes) {
  const std::wstring temporary = fileName + L".tmp";
  {
    UniqueStdFile f = Open(temporary, "wb");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
                         std::fflush(f.get()) == 0;
    if (!written) {
      f.reset();
      std::remove(text::WideToUtf8(temporary).c_str());
      throw std::system_error(EIO, std::generic_category(), "write failed");
    }
  }
  if (std::rename(text::WideToUtf8(temporary).c_str(), text::WideToUtf8(fileName).c_str()) != 0) {
    const int error = errno;
    std::remove(text::WideToUtf8(temporary).c_str());
    throw std::system_error(error, std::generic_category(), "cannot replace file");
  }
}

int CompareText(std::wstring_view a, std::wstring_view b, bool caseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t x = text::WideLower(a[i]), y = text::WideLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!caseSensitive) return 0;
  // Same letters: lower case sorts first.
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  return 0;
}

}  // namespace json::jsonplatform
