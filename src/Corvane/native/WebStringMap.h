#pragma once
// TWebStringMap: an ordered list of (key, value) pairs in which a key may occur several times;
// keys compare exactly, values read back URL-decoded, writes store text unchanged. TWebSession
// is one that also answers IWebSession (a session adds no operation, so both share the layout).
// A lock guards the list, so a session shared by requests of several threads stays whole.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "native/WebBase.h"

namespace native {

class TWebStringMap : public TWebBase<IWebSession, IWebStringMap, IWebBase> {
 public:
  using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
  TWebStringMap() = default;
  explicit TWebStringMap(Pairs pairs) : FMap(std::move(pairs)) {}

  // The host's own calls.
  void Add(std::wstring key, std::wstring value);
  // The first value under `key`, URL-decoded; empty when absent.
  std::wstring Value(const std::wstring& key);
  Pairs Copy();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetLength(std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetEnumerate(BSTR Key, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetKey(std::int32_t Index, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetValue(std::int32_t Index, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE Find(BSTR Key, WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE Append(BSTR Key, BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Clear() override;

 protected:
  bool isSession_ = false;

 private:
  std::pair<std::wstring, std::wstring> At(std::int32_t index);
  std::mutex lock_;
  Pairs FMap;
};

class TWebSession : public TWebStringMap {
 public:
  TWebSession() { isSession_ = true; }
};

}  // namespace native
