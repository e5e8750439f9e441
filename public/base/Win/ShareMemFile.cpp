#include "ShareMemFile.h"

#include <cstring>

#include "Win/Ansi.h"
#include "Win/ComObject.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"

namespace win {

namespace {

// The system's message for an error code, as thrown by the opening.
[[noreturn]] void ThrowSystemError(DWORD code) {
  std::wstring text = SystemText(code);
  if (text.empty()) text = L"System error " + std::to_wstring(code);
  throw ShareMemFileError(code, "ShareMemFile: " + win::WideToAnsi(text));
}

// Security attributes with a null DACL (any process may open the object), not inherited.
class OpenToAll {
 public:
  OpenToAll() {
    ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
    ::SetSecurityDescriptorDacl(&descriptor_, TRUE, nullptr, FALSE);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

DWORD ProtectionFor(DWORD access) {
  if (access & kShareMemWrite) return PAGE_READWRITE;
  if (access & kShareMemRead) return PAGE_READONLY;
  if (access & kShareMemCopy) return PAGE_WRITECOPY;
  return PAGE_READWRITE;
}

// Size of the section behind a mapping handle as the system tells it (some systems, Wine among
// them, round it up to whole pages: the view really has that many bytes), otherwise the size
// of the mapped view's region.
ULONGLONG SectionSize(HANDLE mapping, const void* view) {
  struct SectionBasicInformation {
    void* base;
    ULONG attributes;
    LARGE_INTEGER size;
  };
  using QuerySection = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<QuerySection>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySection")));
  SectionBasicInformation info{};
  if (query && query(mapping, 0, &info, sizeof info, nullptr) >= 0) {
    return ULONGLONG(info.size.QuadPart);
  }
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(view, &region, sizeof region)) return region.RegionSize;
  return 0;
}

class ShareMemoryFile final : public win::ComObject<IShareMemoryFile> {
 public:
  ShareMemoryFile(const std::wstring& name, DWORD access, DWORD size) : name_(name), size_(size) {
    OpenToAll security;
    event_.reset(::CreateEventW(security.get(), TRUE, TRUE, ShareMemEventName(name).c_str()));
    if (!event_) ThrowSystemError(::GetLastError());

    mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, security.get(), ProtectionFor(access),
                                        0, size, name.c_str()));
    if (!mapping_) ThrowSystemError(::GetLastError());
    alreadyExists_ = ::GetLastError() == ERROR_ALREADY_EXISTS;

    view_.reset(::MapViewOfFile(mapping_.get(), access & ~DWORD(8), 0, 0, 0));
    if (!view_) ThrowSystemError(::GetLastError());
    // An existing block keeps the size its creator gave it; a view smaller than the size this
    // opener asked for would let its users write past the end.
    if (alreadyExists_ && SectionSize(mapping_.get(), view_.get()) < size) {
      ThrowSystemError(ERROR_INVALID_PARAMETER);
    }
    if (!alreadyExists_ && (access & kShareMemWrite)) std::memset(view_.get(), 0, size);
  }

  std::wstring STDMETHODCALLTYPE Name() override { return name_; }
  bool STDMETHODCALLTYPE AlreadyExists() override { return alreadyExists_; }
  void* STDMETHODCALLTYPE Memory() override { return view_.get(); }
  DWORD STDMETHODCALLTYPE Size() override { return size_; }
  HANDLE STDMETHODCALLTYPE EventHandle() override { return event_.get(); }
  void* STDMETHODCALLTYPE GetData() override { return data_; }
  IUnknown* STDMETHODCALLTYPE GetAttachment() override { return attachment_.Get(); }
  void STDMETHODCALLTYPE SetData(void* data) override { data_ = data; }
  void STDMETHODCALLTYPE SetAttachment(IUnknown* attachment) override { attachment_ = attachment; }
  bool STDMETHODCALLTYPE WaitFor(DWORD milliseconds) override {
    if (::WaitForSingleObject(event_.get(), milliseconds) != WAIT_OBJECT_0) return false;
    ::ResetEvent(event_.get());
    return true;
  }
  bool STDMETHODCALLTYPE Signal() override { return ::SetEvent(event_.get()) != FALSE; }

 private:
  std::wstring name_;
  DWORD size_;
  bool alreadyExists_ = false;
  void* data_ = nullptr;
  Microsoft::WRL::ComPtr<IUnknown> attachment_;
  // Declared so that the view is unmapped before the mapping and event handles are closed.
  win::UniqueHandle event_;
  win::UniqueHandle mapping_;
  win::UniqueView view_;
};

}  // namespace

std::wstring ShareMemEventName(const std::wstring& blockName) {
  std::wstring name = L"sharemem_" + blockName;
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'_';
  }
  return name;
}

Microsoft::WRL::ComPtr<IShareMemoryFile> NewShareMemoryFile(const std::wstring& name, DWORD access,
                                                            DWORD size) {
  return win::MakeComObject<ShareMemoryFile>(name, access, size);
}

}  // namespace win
