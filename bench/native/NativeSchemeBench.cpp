// The `native` scheme's answers against the plain work they wrap, measured in the same run
// (alternating, median of the ratios with min and max):
//   1. a 64 MB file through the scheme's resource handler vs a raw ReadFile loop of it;
//   2. a 64 MB deflated zip entry through the handler vs a raw zlib inflate of the same data;
//   3. extracting a 2,000-file archive vs writing the same files in a plain loop.
// Each run checks that the work was done (bytes and their sum, files and their content).
#include <windows.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/AlternatingRuns.h"
#include "engine/CefRequest.h"
#include "native/WebNativeScheme.h"
#include "support/StandinEngine.h"
#include "zip/ZipFiles.h"
#include "zipbuild/ZipBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBig = 64u << 20;
constexpr std::size_t kChunk = 64 * 1024;  // the engine's read size and the raw loops' buffer
constexpr int kRuns = 7;

// Byte count plus the total of the byte values, cheap enough to keep inside the timed loops of
// both sides. Equality compares these two figures only, so the order of the bytes does not enter.
struct Sum {
  std::uint64_t bytes = 0, value = 0;
  void Add(const char* p, std::size_t n) {
    bytes += n;
    // A char pointer may alias the member, so summing straight into it could force a store for
    // each byte; the local copy avoids that.
    std::uint64_t v = value;
    for (std::size_t i = 0; i < n; ++i) v += static_cast<unsigned char>(p[i]);
    value = v;
  }
  bool operator==(const Sum& o) const { return bytes == o.bytes && value == o.value; }
};

// Text-like bytes (compress about 3:1).
std::string Data(std::size_t size) {
  static const char* words[] = {"native ", "scheme ", "plugin ", "zip ",      "entry ",
                                "page ",   "\r\n",    "0x1F ",   "{\"a\":1} "};
  std::string s;
  // The last pass starts at size - 1 at most and adds up to 8 characters of a word and one letter,
  // so the string never outgrows this reserve.
  s.reserve(size + 16);
  // The fixed seed makes the bytes repeatable: a shorter result is a prefix of a longer one.
  std::uint32_t x = 12345;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    // The word comes from the high bits because the low bits of this generator repeat quickly: the
    // low four have a period of 16, so the test below adds a letter once in 16 words.
    s += words[(x >> 16) % 9];
    if ((x & 0xF) == 0) s += char('A' + (x >> 8) % 26);
  }
  s.resize(size);
  return s;
}

std::wstring DriveUrl(const std::wstring& path) {
  std::wstring rest = path.substr(2);
  for (auto& c : rest)
    if (c == L'\\') c = L'/';
  return L"native://" + path.substr(0, 1) + L"/" + rest;
}

// Serves a URL through the handler the way the engine reads it.
Sum ThroughScheme(const std::wstring& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetMethod(L"GET");
  CefRefPtr<CefResourceHandler> handler =
      native::CreateNativeSchemeHandler(nullptr, nullptr, request);
  handler->ProcessRequest(request, nullptr);
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = 0;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  std::vector<char> buf(kChunk);
  Sum sum;
  // The signed cast matters: a negative length, CEF's sign for an unknown one, ends the loop at
  // once with an empty sum, which the caller's comparison rejects.
  while (int64(sum.bytes) < length) {
    int n = 0;
    handler->ReadResponse(buf.data(), int(buf.size()), n, nullptr);
    // Ends the loop when the handler delivers less than it announced; the short sum then fails the
    // comparison.
    if (n <= 0) break;
    sum.Add(buf.data(), std::size_t(n));
  }
  return sum;
}

Sum RawRead(const std::wstring& path) {
  HANDLE f =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<char> buf(kChunk);
  Sum sum;
  // A successful read of 0 bytes is the end of the file. If the file could not be opened, the
  // first read fails and the sum stays empty.
  DWORD n = 0;
  while (ReadFile(f, buf.data(), DWORD(buf.size()), &n, nullptr) && n) sum.Add(buf.data(), n);
  CloseHandle(f);
  return sum;
}

Sum RawInflate(const std::string& packed) {
  z_stream z{};
  // Negative window bits select raw deflate data without zlib header or checksum, the form in
  // which zip entries hold it.
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  std::vector<char> buf(kChunk);
  Sum sum;
  int status = Z_OK;
  // The output is added before the status is tested, so the bytes that arrive together with
  // Z_STREAM_END count too. Broken or truncated input ends the loop with another status and a
  // short sum.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf.data());
    z.avail_out = uInt(buf.size());
    status = inflate(&z, Z_NO_FLUSH);
    sum.Add(buf.data(), buf.size() - z.avail_out);
  }
  inflateEnd(&z);
  return sum;
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = d.cFileName;
      // Following these two entries would recurse into the same folder again or climb into its
      // parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring p = folder + L"\\" + name;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else
        DeleteFileW(p.c_str());
    } while (FindNextFileW(h, &d));
    // Closed before the removal below, since an open search handle can keep the folder from going
    // away. The contents go first because RemoveDirectoryW takes only empty folders.
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
  CloseHandle(f);
  return ok;
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Alternates baseline and subject; prints the median of baseline/subject with min and max.
bool Report(const char* what, const std::function<bool()>& baseline,
            const std::function<bool()>& subject, const char* target) {
  std::vector<double> ratios;
  double base = 0, sub = 0;
  for (int i = 0; i < kRuns; ++i) {
    bool ok = true;
    // The work stands left of && so that it runs whatever ok holds. The baseline goes first in
    // each pair, which the extraction measurement relies on.
    const double b = Seconds([&] { ok = baseline() && ok; });
    const double s = Seconds([&] { ok = subject() && ok; });
    if (!ok) {
      std::printf("%s: the work was not done\n", what);
      return false;
    }
    // Above 1 the subject is faster: 200 ms for the baseline and 400 ms for the subject give 0.5.
    ratios.push_back(b / s);
    base += b;
    sub += s;
  }
  const bench::Spread ratio = bench::SpreadOf(ratios);
  std::printf(
      "%s: %.2f x baseline speed (min %.2f, max %.2f; %d runs; %.1f ms vs %.1f ms on average)%s\n",
      what, ratio.median, ratio.min, ratio.max, kRuns, sub * 1000 / kRuns, base * 1000 / kRuns,
      target);
  // The target is only printed, not compared; false means that some run did not do its work.
  return true;
}

}  // namespace

int main() {
  // The scheme's requests and responses are the engine's objects.
  bench::StandinEngine engine("native_scheme_bench");
  if (!engine.Started()) return 1;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir =
      std::wstring(temp) + L"native_scheme_bench_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  bool ok = true;
  {
    const std::string data = Data(kBig);
    // Taken from the bytes in memory, so both sides are held to the source data and not just to
    // each other.
    Sum expected;
    expected.Add(data.data(), data.size());

    const std::wstring file = dir + L"\\big.bin";
    ok = WriteAll(file, data) && ok;
    ok = ok && Report(
                   "64 MB file through the scheme's resource handler vs a raw ReadFile loop",
                   [&] { return RawRead(file) == expected; },
                   [&] { return ThroughScheme(DriveUrl(file)) == expected; }, " (target >= 0.5)");

    zipbuild::BuildEntry entry;
    entry.name = "big.bin";
    entry.data = data;
    entry.packed = zipbuild::Deflate(data, 6);
    const std::string packed = entry.packed;
    const std::wstring zip = dir + L"\\big.zip";
    ok = ok && WriteAll(zip, zipbuild::BuildZip({entry}));
    ok = ok && Report(
                   "64 MB deflated zip entry through the handler vs a raw zlib inflate",
                   [&] { return RawInflate(packed) == expected; },
                   [&] { return ThroughScheme(DriveUrl(zip) + L"/big.bin") == expected; },
                   " (target >= 0.5)");
  }
  native::ShutdownNativeScheme();

  // 2,000 files of 1 to 8 KB in 40 folders.
  std::vector<zipbuild::BuildEntry> entries;
  for (int i = 0; i < 2000; ++i) {
    zipbuild::BuildEntry e;
    e.name = "d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".txt";
    // File 10 is d10/f10.txt with 1024 + 2 * 1024 = 3072 bytes. As 40 is a multiple of 8, the 50
    // files of one folder share one size.
    e.data = Data(1024 + std::size_t(i % 8) * 1024);
    entries.push_back(std::move(e));
  }
  const std::wstring archive = dir + L"\\many.zip";
  ok = ok && WriteAll(archive, zipbuild::BuildZip(entries));
  // Raised by the baseline and only read by the subject and checkTree, so both sides of a pair use
  // the same number and each round writes into fresh folders.
  int round = 0;
  auto checkTree = [&](const std::wstring& root) {
    // Samples one file per round, the same for both sides: round 2 gives entry 74, d34/f74.txt.
    const auto& e = entries[std::size_t(round * 37 % 2000)];
    std::wstring rel(e.name.begin(), e.name.end());
    std::replace(rel.begin(), rel.end(), L'/', L'\\');
    HANDLE f = CreateFileW((root + L"\\" + rel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // The spare byte exposes a file that is too long: n then exceeds the expected size.
    std::string back(e.data.size() + 1, '\0');
    DWORD n = 0;
    ReadFile(f, back.data(), DWORD(back.size()), &n, nullptr);
    CloseHandle(f);
    return n == e.data.size() && back.compare(0, n, e.data) == 0;
  };
  ok = ok && Report(
                 "extracting a 2,000-file archive vs writing the files in a plain loop",
                 [&] {
                   const std::wstring root = dir + L"\\loop" + std::to_wstring(++round);
                   CreateDirectoryW(root.c_str(), nullptr);
                   // WriteAll creates no folders, so the 40 that the entry names use must exist
                   // before the loop.
                   for (int d = 0; d < 40; ++d)
                     CreateDirectoryW((root + L"\\d" + std::to_wstring(d)).c_str(), nullptr);
                   for (const auto& e : entries) {
                     std::wstring rel(e.name.begin(), e.name.end());
                     std::replace(rel.begin(), rel.end(), L'/', L'\\');
                     if (!WriteAll(root + L"\\" + rel, e.data)) return false;
                   }
                   return checkTree(root);
                 },
                 [&] {
                   const std::wstring root = dir + L"\\zip" + std::to_wstring(round);
                   std::wstring error;
                   return zip::ExtractArchiveFile(archive, root, {}, &error) && checkTree(root);
                 },
                 " (reported)");
  // The trees of all rounds stay until here, which keeps deleting out of the timings; a failed
  // step also leads here.
  RemoveTree(dir);
  return ok ? 0 : 1;
}
