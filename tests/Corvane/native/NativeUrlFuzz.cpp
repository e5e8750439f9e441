// Fuzzes the URL decoding and path resolution of the `native` scheme: whatever the URL, the
// resolved path holds no ".." piece and no control character. The rewrite of the canonical
// "https://native//" and "http://native//" forms changes exactly those URLs, keeps what follows
// the form, and leaves its own result as it is.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Text/Utf.h"
#include "native/NativePath.h"
#include "native/UrlCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find('\n');
  const std::wstring host = text::Utf8ToWide(bytes.substr(0, cut == std::string::npos ? 0 : cut));
  const std::wstring path =
      text::Utf8ToWide(cut == std::string::npos ? bytes : bytes.substr(cut + 1));
  const std::wstring rewritten = native::RewriteNativeUrl(path);
  if ((rewritten != path) != native::IsNativeHttpForm(path) ||
      native::RewriteNativeUrl(rewritten) != rewritten)
    __builtin_trap();
  if (rewritten != path && (rewritten.compare(0, 9, L"native://") != 0 ||
                            path.compare(path.size() - (rewritten.size() - 9), std::wstring::npos,
                                         rewritten, 9, std::wstring::npos) != 0))
    __builtin_trap();
  native::URLDecode(path);
  native::URLEncode(path);
  native::NativeTarget target;
  if (native::ResolveNativePath(host, path, L"C:\\App\\", L"D:\\Site\\", target) ==
      native::ResolveResult::Ok) {
    const std::wstring full = L"\\" + target.fullPath + L"\\" + target.subPath + L"\\";
    if (full.find(L"\\..\\") != std::wstring::npos && host.find(L"..") == std::wstring::npos)
      __builtin_trap();
    for (wchar_t c : target.fullPath + target.subPath)
      if (c < 0x20 && host.find(c) == std::wstring::npos) __builtin_trap();
  }
  return 0;
}
