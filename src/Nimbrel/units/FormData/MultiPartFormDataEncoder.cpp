/*
 * Implements the COM encoder that gathers form members and turns them into a multipart body for a
 * file, a stream or a text. The three outputs differ only in the sink they pass to Write, which
 * joins the members, the boundary and the in-memory files for WriteMultipartBody. ResetEncoder
 * starts a new form with a fresh boundary and also serves as the constructor's set-up. Content
 * types come from a table read from the registry once per process.
 */
#include <windows.h>

#include <vector>

#include "FormDataIntf.h"
#include "MimeTable.h"
#include "MimeTypeRegistry.h"
#include "MultipartBody.h"
#include "Text/Utf.h"
#include "Win/AtomicFile.h"
#include "Win/ComObject.h"
#include "Win/Handle.h"

namespace nimbrel::formdata {

namespace {

// The static is filled on the first call, and concurrent first callers wait for it. Registry
// changes made after that are not seen until the process restarts.
const MimeTable& ProcessMimeTable() {
  static const MimeTable table = ReadMimeTable(HKEY_CLASSES_ROOT);
  return table;
}

// Streams a file on disk (readers may share it, writers may not) into the sink.
bool ReadFileInto(const std::wstring& fileName, const ByteSink& sink) {
  win::UniqueFile file(::CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return false;
  std::vector<char> buffer(64 * 1024);
  DWORD n = 0;
  // Passes the file on in pieces of at most 64 KB, so its size does not matter for memory: 150000
  // bytes arrive as 65536, 65536 and 18928. An empty file makes no sink call and still succeeds.
  while (::ReadFile(file.get(), buffer.data(), DWORD(buffer.size()), &n, nullptr) && n > 0) {
    sink(std::string_view(buffer.data(), n));
  }
  return true;
}

class MultiPartFormDataEncoder final : public win::ComObject<IMultiPartFormDataEncoder> {
 public:
  MultiPartFormDataEncoder() { ResetEncoder(); }

  int STDMETHODCALLTYPE Count() override { return int(members_.Count()); }
  std::wstring STDMETHODCALLTYPE ValueFromIndex(int index) override {
    return InRange(index) ? members_.At(size_t(index)).value : std::wstring();
  }
  std::wstring STDMETHODCALLTYPE Names(int index) override {
    return InRange(index) ? members_.At(size_t(index)).name : std::wstring();
  }
  std::wstring STDMETHODCALLTYPE GetValues(const std::wstring& name) override {
    return members_.Value(name);
  }
  int STDMETHODCALLTYPE IndexOfName(const std::wstring& name) override {
    return members_.IndexOfName(name);
  }
  bool STDMETHODCALLTYPE IsFile(const std::wstring& name) override { return members_.IsFile(name); }
  // The returned pointer refers to fileContent_, so it holds only until the next call for a file
  // member or the end of this object. Callers must copy what they want to keep and must not free
  // it.
  const char* STDMETHODCALLTYPE FileContent(const std::wstring& name) override {
    if (!members_.IsFile(name)) return nullptr;
    fileContent_.clear();
    if (!ReadFileInto(members_.Value(name),
                      [this](std::string_view bytes) { fileContent_.append(bytes); })) {
      return nullptr;
    }
    return fileContent_.c_str();
  }
  void STDMETHODCALLTYPE SetValues(const std::wstring& name, const std::wstring& value) override {
    members_.SetValue(name, value);
  }
  void STDMETHODCALLTYPE Reset() override { ResetEncoder(); }

  // The file is replaced whole (a process ending mid-write leaves the previous file, never a cut
  // one). A member that cannot be read fails the call after the parts before it, which the file
  // then holds, as a stream would.
  HRESULT STDMETHODCALLTYPE SaveToFile(const std::wstring& fileName) override {
    HRESULT body = S_OK;
    const bool saved = win::WriteFileAtomic(fileName, [&](const win::AtomicFileSink& sink) {
      // Two outcomes are kept apart: `written` follows the sink and decides what WriteFileAtomic
      // is told, while `body` follows the members and becomes the result once the file is saved.
      // After the first failed write the short-circuit skips the remaining pieces.
      bool written = true;
      body = Write([&](std::string_view bytes) { written = written && sink(bytes); });
      return written;
    });
    return saved ? body : HRESULT_FROM_WIN32(::GetLastError());
  }
  HRESULT STDMETHODCALLTYPE SaveToStream(IStream* stream) override {
    if (!stream) return E_POINTER;
    HRESULT written = S_OK;
    const HRESULT body = Write([&](std::string_view bytes) {
      ULONG n = 0;
      // WriteMultipartBody has no way to be stopped by its sink, so after a stream error the
      // remaining pieces are dropped here. The first stream error is kept and takes precedence
      // over an unreadable member.
      if (SUCCEEDED(written)) written = stream->Write(bytes.data(), ULONG(bytes.size()), &n);
    });
    return FAILED(written) ? written : body;
  }
  // Collects the whole body in memory before converting it, so a character split between two
  // pieces is still decoded whole. An unreadable member gives an empty text rather than a partial
  // one.
  std::wstring STDMETHODCALLTYPE GetText() override {
    std::string body;
    if (FAILED(Write([&](std::string_view bytes) { body.append(bytes); }))) return {};
    return text::Utf8ToWide(body);
  }

  std::wstring STDMETHODCALLTYPE GetBoundary() override { return boundary_; }
  std::wstring STDMETHODCALLTYPE GetContentType() override { return contentType_; }
  // The two setters are independent: this one changes the delimiter used in the body, while
  // contentType_ keeps the boundary it was built with until SetContentType or ResetEncoder changes
  // it.
  void STDMETHODCALLTYPE SetBoundary(const std::wstring& boundary) override {
    boundary_ = boundary;
  }
  void STDMETHODCALLTYPE SetContentType(const std::wstring& contentType) override {
    contentType_ = contentType;
  }
  void STDMETHODCALLTYPE ResetEncoder() override {
    members_.Clear();
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // The boundary must be set before the content type, which embeds it. A content type or
    // boundary set by the caller is lost here.
    boundary_ = FormatBoundary(
        {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
    contentType_ = MultipartContentType(boundary_);
    memoryFiles_.clear();
  }
  void STDMETHODCALLTYPE AddField(const std::wstring& name, const std::wstring& value) override {
    members_.Put(name, value, kFormField);
  }
  void STDMETHODCALLTYPE AddFile(const std::wstring& name, const std::wstring& fileName) override {
    members_.Put(name, fileName, kFormFile);
  }
  // Content is stored under the file name, not the member name, so members with equal file names
  // share it. Adding "a" with "x.txt" and then "b" with "X.TXT" leaves one entry holding the
  // second data, and both parts send that.
  void STDMETHODCALLTYPE AddFileData(const std::wstring& name, const std::wstring& fileName,
                                     const std::wstring& data) override {
    AddFile(name, fileName);
    for (InMemoryFile& file : memoryFiles_) {
      if (text::WideEqualsNoCase(file.fileName, fileName)) {
        file.data = data;
        return;
      }
    }
    memoryFiles_.push_back({fileName, data});
  }

 protected:
  void* AlsoAnswers(REFIID iid) override {
    // The cast must come before the conversion to void*, which would otherwise lose which
    // interface the address belongs to.
    return iid == __uuidof(IFormData) ? static_cast<IFormData*>(this) : nullptr;
  }

 private:
  // Guards the index before At, which throws when out of range; the callers answer with an empty
  // text instead.
  bool InRange(int index) const { return index >= 0 && size_t(index) < members_.Count(); }

  HRESULT Write(const ByteSink& sink) {
    // The sources point at memoryFiles_ without copying it, so the list must not change while the
    // body is being written.
    MultipartSources sources{&memoryFiles_, ReadFileInto, GetMimeTypeOfFile};
    if (WriteMultipartBody(members_, boundary_, sources, sink).empty()) return S_OK;
    return HRESULT_FROM_WIN32(ERROR_OPEN_FAILED);
  }

  FormMembers members_;
  std::wstring boundary_;
  std::wstring contentType_;
  std::vector<InMemoryFile> memoryFiles_;
  // Backs the pointer that FileContent returns; ResetEncoder leaves it alone, so that pointer
  // survives a reset.
  std::string fileContent_;
};

}  // namespace

Microsoft::WRL::ComPtr<IMultiPartFormDataEncoder> NewMultiPartFormDataEncoder() {
  return win::MakeComObject<MultiPartFormDataEncoder>();
}

std::wstring GetMimeTypeOfFile(const std::wstring& fileName) {
  return ProcessMimeTable().TypeOf(fileName);
}

}  // namespace nimbrel::formdata
