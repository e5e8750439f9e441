/*
 * Turns page texts into digests, Base64 and AES texts, and fetches product data from an encrypted
 * descriptor and an outside library. Wide text first becomes UTF-8 or system-code-page bytes, and
 * that choice is part of each result: changing it changes the output for non-ASCII text. The two
 * product functions report failure through their return value, an empty text or an empty JSON
 * list, so callers get no reason from them.
 */
#include "CryptoOps.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "CryptoFile/OrvoDesFile.h"
#include "Json/JsonIntf.h"
#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/GuardedCall.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"
#include "crypto/AesString.h"
#include "crypto/Base64.h"
#include "crypto/KeyTexts.h"
#include "crypto/Md5.h"
#include "crypto/Sha1.h"
#include "workers/TraceLog.h"

namespace nimbrel::machine {
namespace {

constexpr wchar_t kNsrLibrary[] = L"NsrsbhRegList.dll";
// Narrow text, because GetProcAddress takes export names only in that form.
constexpr char kNsrExport[] = "GetNsrRegList";
// The buffers the outside library fills.
constexpr size_t kNsrOutputBytes = 1048576;
// Both sizes also limit how much is read when the library substitutes a pointer of its own.
constexpr size_t kNsrErrorBytes = 1024;

using GetNsrRegListFn = BYTE(WINAPI*)(const char* request, char** output, char** error);

// Encryption and decryption both take their key from here, so the same key text gives them the
// same bytes. A non-ASCII key depends on the machine's code page.
std::string KeyBytes(const std::wstring& key) {
  return key.empty() ? std::string(crypto::keys::kPluginAesKey) : win::WideToAnsi(key);
}

// The text between the first "<tag>" and the first "</tag>" after it.
bool TagContent(const std::string& text, const std::string& tag, std::string& content) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos) return false;
  // Searching behind the opening tag skips a stray closing tag before it. In "<VIEW>a.html</VIEW>"
  // start is 0, the opening tag is 6 long and end is 12, so 12 - 0 - 6 = 6 characters remain:
  // "a.html".
  const size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return false;
  content = text.substr(start + open.size(), end - start - open.size());
  return true;
}

// A text an outside module wrote into a buffer of `size` bytes: up to its zero, and never past
// the buffer (the last byte is made a zero first).
std::string BufferText(char* buffer, size_t size) {
  // Needs a size of at least 1, since size - 1 would wrap round for 0.
  buffer[size - 1] = 0;
  return buffer;
}

}  // namespace

std::wstring GetStrMd5Code(const std::wstring& text) {
  return text::Utf8ToWide(crypto::MD5DigestToHex(crypto::MD5String(text::WideToUtf8(text))));
}

std::wstring GetStrSHA1Code(const std::wstring& text) {
  return text::Utf8ToWide(crypto::SHA1DigestToHex(crypto::SHA1String(text::WideToUtf8(text))));
}

// The order of the three texts is part of the digest. For non-ASCII input the result differs from
// GetStrSHA1Code of the same joined text, which hashes UTF-8 bytes.
std::wstring CreateAppKey(const std::wstring& appId, const std::wstring& appSecret,
                          const std::wstring& timeStamp) {
  return text::Utf8ToWide(
      crypto::SHA1DigestToHex(crypto::SHA1String(win::WideToAnsi(appId + appSecret + timeStamp))));
}

std::wstring Base64Encode(const std::wstring& text) {
  return text::Utf8ToWide(crypto::Base64EncodeString(text::WideToUtf8(text)));
}

std::wstring Base64Decode(const std::wstring& encoded) {
  return text::Utf8ToWide(crypto::Base64DecodeString(text::WideToUtf8(encoded)));
}

std::wstring AESEncrypt(const std::wstring& text, const std::wstring& key) {
  return text::Utf8ToWide(crypto::AesEncryptString(text::WideToUtf8(text), KeyBytes(key),
                                                   crypto::kAesPadLength, crypto::kAes128));
}

// The pad length and key size must stay equal to those in AESEncrypt, or texts it produced no
// longer decrypt.
std::wstring AESDecrypt(const std::wstring& hexText, const std::wstring& key) {
  return text::Utf8ToWide(crypto::AesDecryptString(text::WideToUtf8(hexText), KeyBytes(key),
                                                   crypto::kAesPadLength, crypto::kAes128));
}

std::wstring GetZQPortalAppInfo(const std::wstring& descriptorFile) {
  std::string plain;
  if (cryptofile::DecryptOrvoFile(descriptorFile, crypto::keys::kDescriptorDesKey, plain) !=
      crypto::kOrvoOk) {
    return {};
  }
  // One row maps a descriptor tag to a JSON member; the flag selects a JSON boolean instead of a
  // string.
  struct Tag {
    const char* tag;
    const wchar_t* member;
    bool boolean;
  };
  static const Tag tags[] = {
      {"VERSION", L"version", false},
      {"FRAMELOWVERSION", L"frameLowVersion", false},
      {"SUBAPPNAME", L"appName", false},
      {"SUBAPPCODE", L"appCode", false},
      {"PRODUCTCODE", L"productCode", false},
      {"ROOTPATH", L"rootPath", false},
      {"VIEW", L"mainView", false},
      {"VERTYPE", L"verType", false},
      {"MICROPORTAL", L"microPortal", false},
      {"BASEQUILLONCODE", L"baseQuillonCode", false},
      {"ICON", L"icon", false},
      {"HELP", L"help", false},
      {"ENABLE", L"enable", true},
      {"VISIBLE", L"visible", true},
  };
  json::IJsonObjectPtr info = json::NewJsonObject();
  for (const Tag& t : tags) {
    std::string content;
    // A tag that is absent leaves its member out, whereas an empty pair such as "<ICON></ICON>"
    // gives an empty string.
    if (!TagContent(plain, t.tag, content)) continue;
    const std::wstring value = win::AnsiToWide(content);
    if (t.boolean) {
      // Case is ignored, so "true" counts; any other content, "1" included, becomes false.
      info->AddBoolean(t.member, win::WideEqualsNoCase(value, L"TRUE"));
    } else {
      info->AddString(t.member, value);
    }
  }
  return info->ToString();
}

// Loads the library for this call only. Every failure path returns "[]", so the page can parse the
// answer as a list, and the results are copied into strings before the library handle goes out of
// scope.
std::wstring GetZQPortalNsrInfos(const std::wstring& request) {
  const std::wstring path = text::FolderOf(win::ModulePath(nullptr)) + kNsrLibrary;
  if (!win::FileExists(path)) return L"[]";
  win::UniqueModule library(::LoadLibraryW(path.c_str()));
  if (!library) {
    workers::WriteTraceLog(L"加载[" + path + L"]失败：" + win::SystemMessage(::GetLastError()));
    return L"[]";
  }
  const auto call = reinterpret_cast<GetNsrRegListFn>(
      reinterpret_cast<void*>(::GetProcAddress(library.get(), kNsrExport)));
  if (!call) {
    workers::WriteTraceLog(L"[NsrsbhRegList.dll]没有导出GetNsrRegList接口！");
    return L"[]";
  }
  // Our own buffers stay ours to free whatever the library does with the pointers it is given;
  // a pointer it puts in their place is its memory, read but never freed here.
  std::vector<char> output(kNsrOutputBytes, '\0'), error(kNsrErrorBytes, '\0');
  // The export receives the addresses of these pointers and may redirect them, so they are kept
  // apart from the vectors that own the memory.
  char* outputText = output.data();
  char* errorText = error.data();
  const std::string requestText = win::WideToAnsi(request);
  // A fault inside the library ends only this call (logged by the guard); what it may have left
  // in the buffers or in their pointers is then not read.
  constexpr int kFaulted = -1;
  // The BYTE answer widens to 0..255, so -1 cannot be mistaken for a real answer.
  const int answer = win::CallOutsideOr("GetNsrRegList", kFaulted, [&] {
    return static_cast<int>(call(requestText.c_str(), &outputText, &errorText));
  });
  if (answer == kFaulted) return L"[]";
  const bool ok = answer != 0;
  // An unchanged pointer means our buffer was used. A replaced one is read up to its zero or the
  // size of our buffer, whichever comes first, and a null one gives an empty text.
  const auto text = [](char* given, std::vector<char>& own) {
    if (given == own.data()) return BufferText(own.data(), own.size());
    return given ? std::string(given, strnlen(given, own.size())) : std::string();
  };
  // An answer of 0 means failure, and only then is the error text read.
  if (!ok) {
    workers::WriteTraceLog(L"[TNativeMethod.GetZQPortalNsrInfos]" +
                           win::AnsiToWide(text(errorText, error)));
    return L"[]";
  }
  const std::string list = text(outputText, output);
  if (list.empty()) {
    workers::WriteTraceLog(
        L"[TNativeMethod.GetZQPortalNsrInfos]调用GetNsrRegList接口接口返回的信息为空！");
    return L"[]";
  }
  // The list is passed on as the library wrote it; nothing here checks that it is JSON.
  return win::AnsiToWide(list);
}

}  // namespace nimbrel::machine
