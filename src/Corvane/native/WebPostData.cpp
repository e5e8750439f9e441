/*
 * Holds a request or response body either as an immutable shared block of bytes or as an open
 * file, and converts it to and from typed values. Reads ask FFile first and fall back to bytes_,
 * so a write closes the file before its new bytes count. Typed setters turn their value into text,
 * store it through SetBytes and then report a MIME type; typed getters parse that text again.
 * Whole files are mapped into memory where possible and read in pieces otherwise.
 */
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

// Sharing allows other readers but neither writers nor deletion, so the content cannot change
// under an open body. It also means the open fails while another process holds the file open for
// writing.
win::UniqueFile OpenForReading(const std::wstring& path) {
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                   nullptr));
  if (!file)
    throw WebError(L"Cannot open file \"" + path + L"\". " + win::SystemMessage(GetLastError()));
  return file;
}

// A size that cannot be queried counts as 0, so ReadWhole then yields an empty block.
std::uint64_t FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? std::uint64_t(size.QuadPart) : 0;
}

// Reads up to `size` bytes at `offset` into `out` (positional: the file's own position is not
// used); answers how many were read.
std::size_t ReadAt(HANDLE file, std::uint64_t offset, char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // Each piece carries its own offset, split into two 32-bit halves: offset 0x100000010 becomes
    // Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at{};
    at.Offset = DWORD(offset + done);
    at.OffsetHigh = DWORD((offset + done) >> 32);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB and a larger read takes
    // several rounds.
    const DWORD want = DWORD(std::min<std::size_t>(size - done, 1u << 30));
    if (!ReadFile(file, out + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;  // a positional read at the end
      throw WebError(win::SystemMessage(GetLastError()));
    }
    if (got == 0) break;  // the file became shorter
    done += got;
  }
  return done;
}

// The whole file from its first byte: a view of it when it can be mapped, else read.
SharedBytes ReadWhole(HANDLE file) {
  const std::uint64_t size = FileSize(file);
  // The check comes before any cast to size_t. In a 32-bit process the limit is 2147483647 bytes,
  // and a larger size would be cut short by the cast.
  if (size > std::uint64_t(SIZE_MAX / 2)) throw WebError(L"file is too large to be held in memory");
  // Windows refuses to map an empty file, so this case is answered before the mapping is tried.
  if (size == 0) return std::make_shared<const ByteBlock>();
  HANDLE own = nullptr;  // the view keeps its own handle, so the caller's may close
  if (DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &own, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    win::UniqueFile copy(own);
    // Zero for the maximum size makes the mapping as large as the file is now.
    win::UniqueHandle mapping(
        CreateFileMappingW(copy.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    // A failed mapping or view is no error: control falls through to the plain read below, which
    // needs enough memory for a full copy.
    win::UniqueView view(mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0) : nullptr);
    if (view)
      return std::make_shared<const ByteBlock>(std::move(copy), std::move(mapping), std::move(view),
                                               std::size_t(size));
  }
  std::string bytes(std::size_t(size), '\0');
  // Trims the buffer to what was really read, so a file that became shorter leaves no trailing
  // zero bytes.
  bytes.resize(ReadAt(file, 0, bytes.data(), bytes.size()));
  return std::make_shared<const ByteBlock>(std::move(bytes));
}

}  // namespace

// The local handle closes on return; a mapped block lives on through its duplicate, and a read
// block needs no file.
SharedBytes ReadWholeFile(const std::wstring& path) {
  win::UniqueFile file = OpenForReading(path);
  return ReadWhole(file.get());
}

TWebPostData::TWebPostData(TOnSetMimeType onSetMimeType) : FSetMimeType(std::move(onSetMimeType)) {}

// A null element, or one that is neither file nor bytes, leaves the body empty. A file is only
// opened here; its content is read on demand.
TWebPostData::TWebPostData(CefRefPtr<CefPostDataElement> element) : FPostData(element) {
  if (!element) return;
  if (element->GetType() == PDE_TYPE_FILE) {
    FFile = OpenForReading(element->GetFile().ToWString());
    FByteCount = FileSize(FFile.get());
  } else if (element->GetType() == PDE_TYPE_BYTES) {
    std::string bytes(element->GetBytesCount(), '\0');
    // GetBytes answers how many bytes it copied, and the string shrinks to that count.
    bytes.resize(element->GetBytes(bytes.size(), bytes.data()));
    FByteCount = bytes.size();
    bytes_ = std::make_shared<const ByteBlock>(std::move(bytes));
  }
}

// Without an open file, Size, Bytes and GetBytes all turn to bytes_. The position goes back to 0
// with it.
void TWebPostData::CloseFile() {
  FFile.reset();
  filePos_ = 0;
}

std::uint64_t TWebPostData::Size() { return FFile ? FileSize(FFile.get()) : bytes_->size(); }

SharedBytes TWebPostData::Bytes() {
  if (FFile) return ReadWhole(FFile.get());
  return bytes_;
}

void TWebPostData::SetBytes(std::string bytes) {
  SetBytes(std::make_shared<const ByteBlock>(std::move(bytes)));
}

// Every byte write ends here. Closing the file first makes the new bytes visible to readers, and
// the block is replaced rather than altered, so snapshots already handed out stay valid.
void TWebPostData::SetBytes(SharedBytes bytes) {
  CloseFile();
  const std::string_view view = bytes->view();
  // The engine element takes its own copy. Response bodies have no element and skip this step.
  if (FPostData) FPostData->SetToBytes(view.size(), view.data());
  FByteCount = view.size();
  bytes_ = std::move(bytes);
}

void TWebPostData::SetText(const std::wstring& text) { SetBytes(text::WideToUtf8(text)); }

std::wstring TWebPostData::Text() { return text::Utf8ToWide(Bytes()->view()); }

// Stores the text first, so a failed write reports no type. SetJSON reports text/plain and then
// application/json, the specific type last; SetS passes null and reports text/plain alone. Request
// bodies have no callback and report nothing.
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

// JSON is handed out as the stored text, without parsing or checking it.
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
    // A new empty block, because readers may still hold the old one.
    bytes_ = std::make_shared<const ByteBlock>();
  });
}

HRESULT TWebPostData::SetBytes(std::uint32_t Size, const void* Bytes) {
  return WebCall("IWebPostData.SetBytes", [&] {
    if (Size && !Bytes) throw WebError(L"no bytes given");
    // The caller's memory is copied here, so it may be freed once the call returns.
    SetBytes(std::string(static_cast<const char*>(Bytes), Size));
  });
}

HRESULT TWebPostData::SetBytesFromFile(BSTR FileName) {
  // The file is read before the body is touched, so a file that cannot be opened leaves the old
  // content in place.
  return WebCall("IWebPostData.SetBytesFromFile",
                 [&] { SetBytes(ReadWholeFile(web::TextOf(FileName))); });
}

HRESULT TWebPostData::GetBytes(std::uint32_t Size, void* Bytes, std::uint32_t* Result) {
  return WebCall("IWebPostData.GetBytes", [&] {
    Out(Result);
    if (Size && !Bytes) throw WebError(L"no buffer given");
    DWORD got = 0;
    if (FFile) {  // the next bytes of the file; whole-body reads do not move this position
      got = DWORD(ReadAt(FFile.get(), filePos_, static_cast<char*>(Bytes), Size));
      // Moves on only after a successful read. For a 10-byte file, calls with Size 4 give 4, 4, 2
      // and then 0 bytes.
      filePos_ += got;
    } else {
      const std::string_view bytes = bytes_->view();
      got = DWORD(std::min<std::size_t>(Size, bytes.size()));
      if (got) std::memcpy(Bytes, bytes.data(), got);
    }
    *Result = got;
  });
}

HRESULT TWebPostData::SaveBtyesToFile(BSTR FileName) {
  return WebCall("IWebPostData.SaveBtyesToFile", [&] {
    const std::wstring path = web::TextOf(FileName);
    const std::size_t slash = path.find_last_of(L"\\/");
    // Creates the missing parent folders: for C:\out\a\b.bin that is C:\out\a. A bare file name,
    // or one whose only slash comes first, has no folder to create.
    if (slash != std::wstring::npos && slash > 0) win::CreateFolderTree(path.substr(0, slash));
    // Holding the block keeps its view valid until the write has finished.
    const auto bytes = Bytes();
    if (!win::WriteFileAtomic(path, bytes->view()))
      throw WebError(L"Cannot create file \"" + path + L"\". " +
                     win::SystemMessage(GetLastError()));
  });
}

}  // namespace native
