/*
 * Keeps key and value pairs in insertion order under one lock and serves them by key or by index.
 * Add stores text as it comes; Value and GetValue decode it on the way out, whereas Copy hands out
 * the stored, still encoded text. The lock covers single operations only, so a caller walking from
 * GetLength to GetKey can find the list changed in between.
 */
#include "native/WebStringMap.h"

#include "native/UrlCoding.h"
#include "native/WebCall.h"

namespace native {

// The class inherits IWebSession for every map, so the base would grant it to plain ones too; this
// check keeps it to sessions.
HRESULT TWebStringMap::QueryInterface(REFIID iid, void** out) {
  if (iid == __uuidof(IWebSession) && !isSession_) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  return TWebBase::QueryInterface(iid, out);
}

void TWebStringMap::Add(std::wstring key, std::wstring value) {
  std::lock_guard guard(lock_);
  FMap.emplace_back(std::move(key), std::move(value));
}

std::wstring TWebStringMap::Value(const std::wstring& key) {
  std::lock_guard guard(lock_);
  for (auto& [k, v] : FMap)
    if (k == key) return URLDecode(v);
  return L"";
}

TWebStringMap::Pairs TWebStringMap::Copy() {
  std::lock_guard guard(lock_);
  return FMap;
}

// Returns a copy, which stays usable after the lock is released and another thread clears the
// list.
std::pair<std::wstring, std::wstring> TWebStringMap::At(std::int32_t index) {
  std::lock_guard guard(lock_);
  if (index < 0 || std::size_t(index) >= FMap.size())
    throw WebError(L"List index out of bounds (" + std::to_wstring(index) + L")");
  return FMap[std::size_t(index)];
}

HRESULT TWebStringMap::GetLength(std::int32_t* Result) {
  return WebCall("IWebStringMap.GetLength", [&] {
    std::lock_guard guard(lock_);
    *Out(Result) = std::int32_t(FMap.size());
  });
}

HRESULT TWebStringMap::GetEnumerate(BSTR Key, BSTR* Result) {
  return WebCall("IWebStringMap.GetEnumerate", [&] {
    // No lock is taken here: Value takes it, and a std::mutex must not be locked twice by one
    // thread.
    const std::wstring value = Value(web::TextOf(Key));
    web::StoreText(Out(Result), value.data(), value.size());
  });
}

HRESULT TWebStringMap::GetKey(std::int32_t Index, BSTR* Result) {
  return WebCall("IWebStringMap.GetKey", [&] {
    const std::wstring key = At(Index).first;
    web::StoreText(Out(Result), key.data(), key.size());
  });
}

HRESULT TWebStringMap::GetValue(std::int32_t Index, BSTR* Result) {
  return WebCall("IWebStringMap.GetValue", [&] {
    const std::wstring value = URLDecode(At(Index).second);
    web::StoreText(Out(Result), value.data(), value.size());
  });
}

HRESULT TWebStringMap::Find(BSTR Key, WebBool* Result) {
  return WebCall("IWebStringMap.Find", [&] {
    const std::wstring key = web::TextOf(Key);
    std::lock_guard guard(lock_);
    WebBool found = 0;
    for (auto& pair : FMap)
      if (pair.first == key) found = 1;
    *Out(Result) = found;
  });
}

HRESULT TWebStringMap::Append(BSTR Key, BSTR Value) {
  return WebCall("IWebStringMap.Append", [&] { Add(web::TextOf(Key), web::TextOf(Value)); });
}

HRESULT TWebStringMap::Clear() {
  return WebCall("IWebStringMap.Clear", [&] {
    std::lock_guard guard(lock_);
    FMap.clear();
  });
}

}  // namespace native
