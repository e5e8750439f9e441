#pragma once
// How a `native` URL names a file, an archive entry or a plug-in module (pure): the rewrite of
// the canonical "https://native//" form, the path built from host and path, its normalisation,
// the split into module and sub-path, and the MIME table.
#include <string>
#include <string_view>

namespace native {

// "https://native//X" and "http://native//X" (compared with case) become "native://X"; other
// URLs stay as they are.
std::wstring RewriteNativeUrl(std::wstring_view url);
// Whether a URL is of one of those two forms (the browser frame hands such requests over).
bool IsNativeHttpForm(std::wstring_view url);

struct NativeTarget {
  std::wstring fullPath;  // the file, archive or module on disk
  std::wstring subPath;   // what follows the module or archive ("\" separators), or empty
  std::wstring ext;       // extension of the module path in lower case, with its "."
  std::wstring mimeType;
  bool gzip = false;  // the MIME row adds the header "Content-Encoding: gzip"
};

enum class ResolveResult {
  Ok,
  UrlNotCorrect,  // a control character in the decoded path
  FileExtEmpty,   // the path is only an extension
};

// Steps from the cracked host and (still encoded) path to the target. The library folder stands
// for the host "public" and `rootPath` for relative paths; both end with a backslash.
ResolveResult ResolveNativePath(std::wstring_view host, std::wstring_view urlPath,
                                const std::wstring& libraryFolder, const std::wstring& rootPath,
                                NativeTarget& target);

// Splits at "\" (leading blanks of each piece dropped), drops empty pieces, and drops each ".."
// together with the piece right before it; joins with "\".
std::wstring NormalizeNativePath(std::wstring_view path);

// The MIME type of an extension (compared with case, with its "."), and whether the row adds
// the gzip content encoding. Unknown extensions are "application/octet-stream".
std::wstring MimeTypeOf(std::wstring_view ext, bool* gzip);

// The extension of a path: from the last "." of its last piece, or empty.
std::wstring ExtensionOf(std::wstring_view path);

}  // namespace native
