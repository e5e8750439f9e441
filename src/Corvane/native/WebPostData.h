#pragma once
// TWebPostData: a body. It holds bytes, or serves the bytes of a file that an engine post-data
// element names (the file is held open for reading, writes denied). A request body writes its
// changes through to the engine element (a nested request carries them); a response body keeps
// its bytes here and reports the MIME type of each typed write to its response.
// One thread at a time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Win/Handle.h"
#include "engine/CefRequest.h"
#include "native/WebBase.h"

namespace native {

using TOnSetMimeType = std::function<void(const std::wstring&)>;

// The bytes of a body, never changed once made, so a reader may hold them while the body gets
// new ones. A file's bytes are a read-only view of the file (far cheaper than reading it into
// fresh memory); the file stays open, writers denied, while the view lives.
class ByteBlock {
 public:
  ByteBlock() = default;
  explicit ByteBlock(std::string bytes) : text_(std::move(bytes)) {}
  ByteBlock(win::UniqueFile file, win::UniqueHandle mapping, win::UniqueView view, std::size_t size)
      : file_(std::move(file)),
        mapping_(std::move(mapping)),
        view_(std::move(view)),
        viewSize_(size) {}
  std::string_view view() const {
    return view_ ? std::string_view(static_cast<const char*>(view_.get()), viewSize_)
                 : std::string_view(text_);
  }
  std::size_t size() const { return view().size(); }

 private:
  std::string text_;
  win::UniqueFile file_;
  win::UniqueHandle mapping_;
  win::UniqueView view_;
  std::size_t viewSize_ = 0;
};
using SharedBytes = std::shared_ptr<const ByteBlock>;

class TWebPostData : public TWebBase<IWebPostData, IWebBase> {
 public:
  // A response body: empty bytes, the MIME callback of its response.
  explicit TWebPostData(TOnSetMimeType onSetMimeType);
  // A request body over an engine element (bytes or a file).
  explicit TWebPostData(CefRefPtr<CefPostDataElement> element);

  // The host's own calls. The whole body from its first byte (a file from offset 0, whatever
  // GetBytes has read before); the snapshot stays unchanged by later writes.
  SharedBytes Bytes();
  void SetBytes(std::string bytes);
  void SetBytes(SharedBytes bytes);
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
  SharedBytes bytes_ = std::make_shared<const ByteBlock>();
};

// The whole content of a file; throws WebError with the system's message.
SharedBytes ReadWholeFile(const std::wstring& path);

}  // namespace native
