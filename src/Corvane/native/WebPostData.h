#pragma once
// TWebPostData: a body. It holds bytes, or serves the bytes of a file that an engine post-data
// element names (the file is held open for reading, writes denied). A request body writes its
// changes through to the engine element (a nested request carries them); a response body keeps
// its bytes here and reports the MIME type of each typed write to its response.
// One thread at a time.
#include <functional>
#include <memory>
#include <string>

#include "CefRequest.h"
#include "native/WebBase.h"
#include "Win/Handle.h"

namespace native {

using TOnSetMimeType = std::function<void(const std::wstring&)>;

class TWebPostData : public TWebBase<IWebPostData, IWebBase> {
 public:
  // A response body: empty bytes, the MIME callback of its response.
  explicit TWebPostData(TOnSetMimeType onSetMimeType);
  // A request body over an engine element (bytes or a file).
  explicit TWebPostData(CefRefPtr<CefPostDataElement> element);

  // The host's own calls. The whole body from its first byte (a file from offset 0, whatever
  // GetBytes has read before); the snapshot stays unchanged by later writes.
  std::shared_ptr<const std::string> Bytes();
  void SetBytes(std::string bytes);
  void SetText(const std::wstring& text);
  std::uint64_t Size();

  HRESULT STDMETHODCALLTYPE GetSize(std::uint32_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetS(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetB(WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE GetD(double* Result) override;
  HRESULT STDMETHODCALLTYPE GetI(std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetDT(double* Result) override;
  HRESULT STDMETHODCALLTYPE GetJSON(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE SetS(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetB(WebBool Value) override;
  HRESULT STDMETHODCALLTYPE SetD(double Value) override;
  HRESULT STDMETHODCALLTYPE SetI(std::int32_t Value) override;
  HRESULT STDMETHODCALLTYPE SetDT(double Value) override;
  HRESULT STDMETHODCALLTYPE SetJSON(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Clear() override;
  HRESULT STDMETHODCALLTYPE SetBytes(std::uint32_t Size, const void* Bytes) override;
  HRESULT STDMETHODCALLTYPE SetBytesFromFile(BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE GetBytes(std::uint32_t Size, void* Bytes,
                                     std::uint32_t* Result) override;
  HRESULT STDMETHODCALLTYPE SaveBtyesToFile(BSTR FileName) override;

 private:
  std::wstring Text();
  void SetTyped(const std::wstring& text, const wchar_t* mimeType);
  void CloseFile();

  std::uint64_t FByteCount = 0;
  CefRefPtr<CefPostDataElement> FPostData;  // request bodies only
  win::UniqueFile FFile;                    // a file element's open file
  std::uint64_t filePos_ = 0;               // where GetBytes goes on in it
  TOnSetMimeType FSetMimeType;
  std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
};

// The whole content of a file; throws WebError with the system's message.
std::string ReadWholeFile(const std::wstring& path);

}  // namespace native
