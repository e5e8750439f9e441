#pragma once
// Digests, Base64, AES texts and the portal product's information for the page methods. Main
// thread (the page handlers).
#include <string>

namespace nimbrel::machine {

std::wstring GetStrMd5Code(const std::wstring& text);   // of the UTF-8 bytes, lower-case hex
std::wstring GetStrSHA1Code(const std::wstring& text);  // of the UTF-8 bytes, upper-case hex
// SHA-1 of the system-code-page bytes of the three texts joined, upper-case hex.
std::wstring CreateAppKey(const std::wstring& appId, const std::wstring& appSecret,
                          const std::wstring& timeStamp);
std::wstring Base64Encode(const std::wstring& text);     // of the UTF-8 bytes
std::wstring Base64Decode(const std::wstring& encoded);  // the bytes read as UTF-8
// The AES string format (length prefix, 128-bit key from the key text's system-code-page
// bytes) of the text's UTF-8 bytes; an empty key selects the plug-in's built-in key. Decrypting
// a malformed text raises the cipher's error.
std::wstring AESEncrypt(const std::wstring& text, const std::wstring& key);
std::wstring AESDecrypt(const std::wstring& hexText, const std::wstring& key);

// The application descriptor file as a JSON object of its tags; "" when it cannot be read.
std::wstring GetZQPortalAppInfo(const std::wstring& descriptorFile);
// The taxpayer list that "NsrsbhRegList.dll" beside the host program gives for the request;
// "[]" when it is missing or fails (failures are traced).
std::wstring GetZQPortalNsrInfos(const std::wstring& request);

}  // namespace nimbrel::machine
