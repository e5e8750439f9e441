#pragma once
// A named block of memory in the paging file shared between processes, with a named event that
// writers set after changing the block. The block has no header: its users agree on a layout.
//
// One object is used by one thread at a time; processes (and threads holding their own objects)
// coordinate through the event and their agreed layout, the block itself has no lock.
#include <windows.h>

#include <unknwn.h>
#include <wrl/client.h>

#include <stdexcept>
#include <string>

namespace win {

// Slots 3-13 in this order (pinned by a test); used only inside one module (the plug-in), which
// shares one C++ runtime, so texts are std::wstring.
struct IShareMemoryFile : IUnknown {
  virtual std::wstring STDMETHODCALLTYPE Name() = 0;
  virtual bool STDMETHODCALLTYPE AlreadyExists() = 0;  // the block existed before this opener
  virtual void* STDMETHODCALLTYPE Memory() = 0;
  virtual DWORD STDMETHODCALLTYPE Size() = 0;
  virtual HANDLE STDMETHODCALLTYPE EventHandle() = 0;
  virtual void* STDMETHODCALLTYPE GetData() = 0;
  // Borrowed: the object keeps its own reference until the attachment is replaced or it ends.
  virtual IUnknown* STDMETHODCALLTYPE GetAttachment() = 0;
  virtual void STDMETHODCALLTYPE SetData(void* data) = 0;
  virtual void STDMETHODCALLTYPE SetAttachment(IUnknown* attachment) = 0;
  // True when the event was set within the time; the event is then reset (the signal consumed).
  virtual bool STDMETHODCALLTYPE WaitFor(DWORD milliseconds) = 0;
  virtual bool STDMETHODCALLTYPE Signal() = 0;
};

}  // namespace win

__CRT_UUID_DECL(win::IShareMemoryFile, 0x80F92525, 0x9B87, 0x4ACA, 0x82, 0x0E, 0xDF, 0x63, 0xC0,
                0x7C, 0x8C, 0x27)

namespace win {

// Access bits of the block (the system's file-map bits); the execute bit 8 is ignored.
enum ShareMemAccess : DWORD { kShareMemCopy = 1, kShareMemWrite = 2, kShareMemRead = 4 };

// A system call of the opening failed; the text is the system's message for the error.
class ShareMemFileError : public std::runtime_error {
 public:
  ShareMemFileError(DWORD code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  DWORD code() const { return code_; }

 private:
  DWORD code_;
};

// Creates or opens the block `name` of `size` bytes and its event "sharemem_" + name (with "\"
// turned into "_"), both open to every process. A new block opened with the write bit is
// zero-filled. Opening an existing block that is smaller than `size` fails, so no caller ever
// gets a view smaller than the size it reports. Throws ShareMemFileError.
Microsoft::WRL::ComPtr<IShareMemoryFile> NewShareMemoryFile(const std::wstring& name, DWORD access,
                                                            DWORD size);

// The event's name for a block name.
std::wstring ShareMemEventName(const std::wstring& blockName);

}  // namespace win
