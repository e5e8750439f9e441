/*
 * Turns the host and path of a `native` URL into a file name, an optional path inside a module or
 * archive, and a MIME type. ResolveNativePath drives the steps: decode, check, choose the base,
 * normalise, cut the sub-path, then look up the type. It works on text alone and never asks
 * whether the file exists. The order matters, since each step relies on the separators and pieces
 * left by the one before.
 */
#include "native/NativePath.h"

#include <vector>

#include "native/UrlCoding.h"
#include "Text/Utf.h"

namespace native {
namespace {

constexpr std::wstring_view kHttpsForm = L"https://native//";
constexpr std::wstring_view kHttpForm = L"http://native//";

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool IsNativeHttpForm(std::wstring_view url) {
  return url.substr(0, kHttpsForm.size()) == kHttpsForm ||
         url.substr(0, kHttpForm.size()) == kHttpForm;
}

std::wstring RewriteNativeUrl(std::wstring_view url) {
  for (std::wstring_view form : {kHttpsForm, kHttpForm}) {
    if (url.substr(0, form.size()) == form)
      return L"native://" + std::wstring(url.substr(form.size()));
  }
  return std::wstring(url);
}

std::wstring NormalizeNativePath(std::wstring_view path) {
  std::vector<std::wstring_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(L'\\', start);
    std::wstring_view piece =
        path.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    while (!piece.empty() && piece.front() == L' ') piece.remove_prefix(1);
    pieces.push_back(piece);
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  std::vector<std::wstring_view> kept;  // from the last piece to the first
  // Walking backwards lets a ".." take out its predecessor before that piece is kept: "a\b\..\c"
  // keeps "c", skips ".." and "b", then keeps "a", giving "a\c". The predecessor is the raw piece,
  // even an empty one.
  for (std::size_t i = pieces.size(); i-- > 0;) {
    if (pieces[i].empty()) continue;
    if (pieces[i] == L"..") {
      // A ".." at the very front has nothing before it and is simply dropped.
      if (i > 0) --i;  // the piece right before it goes too
      continue;
    }
    kept.push_back(pieces[i]);
  }
  std::wstring out;
  for (std::size_t i = kept.size(); i-- > 0;) {
    out += kept[i];
    if (i > 0) out += L'\\';
  }
  return out;
}

std::wstring ExtensionOf(std::wstring_view path) {
  // Searching for separators too keeps a dot in a folder name from counting: in "a.b\c" the last
  // hit is the backslash, so the extension is empty.
  const std::size_t dot = path.find_last_of(L".\\:");
  if (dot == std::wstring_view::npos || path[dot] != L'.') return L"";
  return std::wstring(path.substr(dot));
}

std::wstring MimeTypeOf(std::wstring_view ext, bool* gzip) {
  struct Row {
    const wchar_t* exts[4];
    const wchar_t* mime;
    bool gzip;
  };
  static const Row kTable[] = {
      {{L".zip"}, L"application/zip", false},
      {{L".js"}, L"application/javascript", false},
      {{L".gzjs", L".jsgz"}, L"application/javascript", true},
      {{L".json"}, L"application/json", false},
      {{L".gzjson", L".jsongz"}, L"application/json", true},
      {{L".html", L".htm"}, L"text/html", false},
      {{L".gzhtml", L".htmlgz", L".gzhtm", L".htmgz"}, L"text/html", true},
      {{L".css"}, L"text/css", false},
      {{L".gzcss", L".cssgz"}, L"text/css", true},
      {{L".txt"}, L"text/plain", false},
      {{L".xml"}, L"text/xml", false},
      {{L".png"}, L"image/png", false},
      {{L".bmp"}, L"image/bmp", false},
      {{L".jpg", L".jpeg"}, L"image/jpeg", false},
      {{L".gif"}, L"image/gif", false},
      {{L".ico"}, L"image/x-icon", false},
      {{L".mp3"}, L"audio/mpeg", false},
      {{L".mp4"}, L"video/mp4", false},
      {{L".flv"}, L"video/x-flv", false},
  };
  if (gzip) *gzip = false;
  for (const Row& row : kTable) {
    for (const wchar_t* e : row.exts) {
      // Unused slots of a row are null and must be skipped before comparing.
      if (e && ext == e) {
        if (gzip) *gzip = row.gzip;
        return row.mime;
      }
    }
  }
  return L"application/octet-stream";
}

ResolveResult ResolveNativePath(std::wstring_view host, std::wstring_view urlPath,
                                const std::wstring& libraryFolder, const std::wstring& rootPath,
                                NativeTarget& target) {
  target = NativeTarget{};
  // Decoding comes first so that the loop below also sees encoded characters: "%2F" turns into a
  // separator like a plain "/".
  std::wstring path = URLDecode(urlPath);
  for (wchar_t& c : path) {
    // A control character ("%00" and the like) would cut or bend the path at the system calls.
    if (IsControl(c)) return ResolveResult::UrlNotCorrect;
    if (c == L'/') c = L'\\';
  }
  // A doubled slash marks an absolute path with the host as drive: host "c" and "//dir/x.js" give
  // "c:\\dir\x.js", later normalised to "c:\dir\x.js". Otherwise the host is the first folder of a
  // relative path.
  if (path.rfind(L"\\\\", 0) == 0) {
    path = host == L"public" ? libraryFolder + path : std::wstring(host) + L":" + path;
  } else {
    path = std::wstring(host) + path;
  }
  path = NormalizeNativePath(path);
  // What a "#" leaves may end in a ".." piece ("a\..#x"): normalise once more, so no ".."
  // ever reaches the file system.
  path = NormalizeNativePath(path.substr(0, path.find(L'#')));

  // The first match by type, not by position, marks the container, and the next backslash ends it:
  // "plug\my.dll\view\main" splits into "plug\my.dll" and "view\main". Without that backslash the
  // sub-path stays empty.
  std::size_t at = path.find(L".dll");
  if (at == std::wstring::npos) at = path.find(L".exe");
  if (at == std::wstring::npos) at = path.find(L".zip");
  if (at != std::wstring::npos) {
    const std::size_t slash = path.find(L'\\', at);
    if (slash != std::wstring::npos) {
      target.subPath = path.substr(slash + 1);
      path.resize(slash);
    }
  }
  target.ext = ExtensionOf(path);
  for (auto& c : target.ext) c = text::WideLower(c);
  const std::wstring stem = path.substr(0, path.size() - target.ext.size());
  // Also reached by an empty path. `target` may already hold an extension and sub-path then.
  if (stem.empty()) return ResolveResult::FileExtEmpty;
  if (target.ext == L".dll" || target.ext == L".exe") {
    target.mimeType = L"application/nativecode";
  } else {
    target.mimeType = MimeTypeOf(target.ext, &target.gzip);
  }
  // A colon means the path already has a drive. Otherwise root "D:\app\" and "www\index.HTML" give
  // "D:\app\www\index.html", with the extension in lower case.
  target.fullPath = (stem.find(L':') != std::wstring::npos ? stem : rootPath + stem) + target.ext;
  return ResolveResult::Ok;
}

}  // namespace native
