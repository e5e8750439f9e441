#include "native/WebPostData.h"

#include <cstring>

#include "native/BodyText.h"
#include "native/WebCall.h"
#include "Text/Utf.h"
#include "Win/AtomicFile.h"
#include "Win/FileSystem.h"
#include "Win/SystemMessage.h"

namespace native {
namespace {

win::UniqueFile OpenForReading(const std::wstring& path) {
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                   nullptr));
  if (!file)
    throw WebError(L"Cannot open file \"" + path + L"\". " + win::SystemMessage(GetLastError()));
  return file;
}

std::uint64_t FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? std::uint64_t(size.QuadPart) : 0;
}

// Reads `size` bytes at `offset` (positional: the file's own position is not used).
std::string ReadAt(HANDLE file, std::uint64_t offset, std::uint64_t size) {
  if (size > std::uint64_t(SIZE_MAX / 2)) throw WebError(L"file is too large to be held in memory");
  std::string out(std::size_t(size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset + done);
    at.OffsetHigh = DWORD((offset + done) >> 32);
    DWORD got = 0;
    const DWORD want = DWORD(std::min<std::size_t>(out.size() - done, 1u << 30));
    if (!ReadFile(file, out.data() + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;  // a positional read at the end
      throw WebError(win::SystemMessage(GetLastError()));
    }
    if (got == 0) break;  // the file became shorter
    done += got;
  }
  out.resize(done);
  return out;
}

}  // namespace

std::string ReadWholeFile(const std::wstring& path) {
  win::UniqueFile file = OpenForReading(path);
  return ReadAt(file.get(), 0, FileSize(file.get()));
}

TWebPostData::TWebPostData(TOnSetMimeType onSetMimeType) : FSetMimeType(std::move(onSetMimeType)) {}

TWebPostData::TWebPostData(CefRefPtr<CefPostDataElement> element) : FPostData(element) {
  if (!element) return;
  if (element->GetType() == PDE_TYPE_FILE) {
    FFile = OpenForReading(element->GetFile().ToWString());
    FByteCount = FileSize(FFile.get());
  } else if (element->GetType() == PDE_TYPE_BYTES) {
    std::string bytes(element->GetBytesCount(), '\0');
    bytes.resize(element->GetBytes(bytes.size(), bytes.data()));
    FByteCount = bytes.size();
    bytes_ = std::make_shared<const std::string>(std::move(bytes));
  }
}

void TWebPostData::CloseFile() {
  FFile.reset();
  filePos_ = 0;
}

std::uint64_t TWebPostData::Size() { return FFile ? FileSize(FFile.get()) : bytes_->size(); }

std::shared_ptr<const std::string> TWebPostData::Bytes() {
  if (FFile)
    return std::make_shared<const std::string>(ReadAt(FFile.get(), 0, FileSize(FFile.get())));
  return bytes_;
}

void TWebPostData::SetBytes(std::string bytes) {
  CloseFile();
  if (FPostData) FPostData->SetToBytes(bytes.size(), bytes.data());
  FByteCount = bytes.size();
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
}

void TWebPostData::SetText(const std::wstring& text) { SetBytes(text::WideToUtf8(text)); }

std::wstring TWebPostData::Text() { return text::Utf8ToWide(*Bytes()); }

void TWebPostData::SetTyped(const std::wstring& text, const wchar_t* mimeType) {
  SetText(text);
  if (FSetMimeType) FSetMimeType(L"text/plain");
  if (FSetMimeType && mimeType) FSetMimeType(mimeType);
}

HRESULT TWebPostData::GetSize(std::uint32_t* Result) {
  return WebCall("IWebPostData.GetSize", [&] { *Out(Result) = std::uint32_t(Size()); });
}

HRESULT TWebPostData::GetS(BSTR* Result) {
  return WebCall("IWebPostData.GetS", [&] {
    const std::wstring text = Text();
    web::StoreText(Out(Result), text.data(), text.size());
  });
}

HRESULT TWebPostData::GetJSON(BSTR* Result) { return GetS(Result); }

HRESULT TWebPostData::GetB(WebBool* Result) {
  return WebCall("IWebPostData.GetB", [&] { *Out(Result) = ReadBoolText(Text()) ? 1 : 0; });
}

HRESULT TWebPostData::GetD(double* Result) {
  return WebCall("IWebPostData.GetD", [&] { *Out(Result) = ReadFloatText(Text()); });
}

HRESULT TWebPostData::GetI(std::int32_t* Result) {
  return WebCall("IWebPostData.GetI", [&] { *Out(Result) = ReadIntText(Text()); });
}

HRESULT TWebPostData::GetDT(double* Result) {
  return WebCall("IWebPostData.GetDT", [&] { *Out(Result) = ReadDateTimeText(Text()); });
}

HRESULT TWebPostData::SetS(BSTR Value) {
  return WebCall("IWebPostData.SetS", [&] { SetTyped(web::TextOf(Value), nullptr); });
}

HRESULT TWebPostData::SetB(WebBool Value) {
  return WebCall("IWebPostData.SetB",
                 [&] { SetTyped(Value ? L"true" : L"false", L"application/boolean"); });
}

HRESULT TWebPostData::SetD(double Value) {
  return WebCall("IWebPostData.SetD", [&] { SetTyped(FloatText(Value), L"application/float"); });
}

HRESULT TWebPostData::SetI(std::int32_t Value) {
  return WebCall("IWebPostData.SetI",
                 [&] { SetTyped(std::to_wstring(Value), L"application/integer"); });
}

HRESULT TWebPostData::SetDT(double Value) {
  return WebCall("IWebPostData.SetDT",
                 [&] { SetTyped(DateTimeText(Value), L"application/datetime"); });
}

HRESULT TWebPostData::SetJSON(BSTR Value) {
  return WebCall("IWebPostData.SetJSON",
                 [&] { SetTyped(web::TextOf(Value), L"application/json"); });
}

HRESULT TWebPostData::Clear() {
  return WebCall("IWebPostData.Clear", [&] {
    CloseFile();
    if (FPostData) FPostData->SetToEmpty();
    FByteCount = 0;
    bytes_ = std::make_shared<const std::string>();
  });
}

HRESULT TWebPostData::SetBytes(std::uint32_t Size, const void* Bytes) {
  return WebCall("IWebPostData.SetBytes", [&] {
    if (Size && !Bytes) throw WebError(L"no bytes given");
    SetBytes(std::string(static_cast<const char*>(Bytes), Size));
  });
}

HRESULT TWebPostData::SetBytesFromFile(BSTR FileName) {
  return WebCall("IWebPostData.SetBytesFromFile",
                 [&] { SetBytes(ReadWholeFile(web::TextOf(FileName))); });
}

HRESULT TWebPostData::GetBytes(std::uint32_t Size, void* Bytes, std::uint32_t* Result) {
  return WebCall("IWebPostData.GetBytes", [&] {
    Out(Result);
    if (Size && !Bytes) throw WebError(L"no buffer given");
    DWORD got = 0;
    if (FFile) {  // the next bytes of the file; whole-body reads do not move this position
      const std::string next = ReadAt(FFile.get(), filePos_, Size);
      got = DWORD(next.size());
      if (got) std::memcpy(Bytes, next.data(), got);
      filePos_ += got;
    } else {
      got = DWORD(std::min<std::size_t>(Size, bytes_->size()));
      if (got) std::memcpy(Bytes, bytes_->data(), got);
    }
    *Result = got;
  });
}

HRESULT TWebPostData::SaveBtyesToFile(BSTR FileName) {
  return WebCall("IWebPostData.SaveBtyesToFile", [&] {
    const std::wstring path = web::TextOf(FileName);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) win::CreateFolderTree(path.substr(0, slash));
    const auto bytes = Bytes();
    if (!win::WriteFileAtomic(path, *bytes))
      throw WebError(L"Cannot create file \"" + path + L"\". " +
                     win::SystemMessage(GetLastError()));
  });
}

}  // namespace native
