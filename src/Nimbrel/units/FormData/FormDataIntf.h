#pragma once
// A form of named text fields and files that writes itself as a "multipart/form-data" body.
// Slot orders are pinned by a test. Used only inside the plug-in library, which shares one C++
// runtime, so texts are std::wstring. An encoder is used by one thread at a time.
#include <windows.h>

#include <objidl.h>
#include <wrl/client.h>

#include <string>

namespace nimbrel::formdata {

// Slots 3-14.
struct IFormData : IUnknown {
  virtual int STDMETHODCALLTYPE Count() = 0;
  virtual std::wstring STDMETHODCALLTYPE ValueFromIndex(int index) = 0;  // "" out of range
  virtual std::wstring STDMETHODCALLTYPE Names(int index) = 0;           // "" out of range
  virtual std::wstring STDMETHODCALLTYPE GetValues(const std::wstring& name) = 0;
  virtual int STDMETHODCALLTYPE IndexOfName(const std::wstring& name) = 0;  // -1 when absent
  virtual bool STDMETHODCALLTYPE IsFile(const std::wstring& name) = 0;
  // The file member's content read from disk, zero-terminated; valid until the next call or
  // the end of the object. nullptr for a text field, an absent member or an unreadable file.
  virtual const char* STDMETHODCALLTYPE FileContent(const std::wstring& name) = 0;
  // An empty value removes the member; a new member is a text field.
  virtual void STDMETHODCALLTYPE SetValues(const std::wstring& name, const std::wstring& value) = 0;
  virtual void STDMETHODCALLTYPE Reset() = 0;
  // S_OK, or the error of the file that could not be created or read (the bytes written so far
  // stay written).
  virtual HRESULT STDMETHODCALLTYPE SaveToFile(const std::wstring& fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveToStream(IStream* stream) = 0;
  // The body decoded as UTF-8 ("" when a file part cannot be read).
  virtual std::wstring STDMETHODCALLTYPE GetText() = 0;
};

}  // namespace nimbrel::formdata

__CRT_UUID_DECL(nimbrel::formdata::IFormData, 0x2023801B, 0x190A, 0x4789, 0x80, 0xE1, 0x86, 0xE9,
                0x4E, 0xB8, 0xC0, 0x7B)

namespace nimbrel::formdata {

// Slots 15-22.
struct IMultiPartFormDataEncoder : IFormData {
  virtual std::wstring STDMETHODCALLTYPE GetBoundary() = 0;
  virtual std::wstring STDMETHODCALLTYPE GetContentType() = 0;
  // Neither setter recomputes the other text.
  virtual void STDMETHODCALLTYPE SetBoundary(const std::wstring& boundary) = 0;
  virtual void STDMETHODCALLTYPE SetContentType(const std::wstring& contentType) = 0;
  // The same as Reset: no members, a new time-stamp boundary and content type.
  virtual void STDMETHODCALLTYPE ResetEncoder() = 0;
  virtual void STDMETHODCALLTYPE AddField(const std::wstring& name, const std::wstring& value) = 0;
  // A file part read from disk when it is written (the file name is sent as given).
  virtual void STDMETHODCALLTYPE AddFile(const std::wstring& name,
                                         const std::wstring& fileName) = 0;
  // A file part whose content is `data` (sent as UTF-8) instead of the file on disk.
  virtual void STDMETHODCALLTYPE AddFileData(const std::wstring& name, const std::wstring& fileName,
                                             const std::wstring& data) = 0;
};

}  // namespace nimbrel::formdata

__CRT_UUID_DECL(nimbrel::formdata::IMultiPartFormDataEncoder, 0x9C6C751F, 0xAEB8, 0x4926, 0x87,
                0x13, 0x24, 0xEB, 0xE0, 0x62, 0x6E, 0x17)

namespace nimbrel::formdata {

Microsoft::WRL::ComPtr<IMultiPartFormDataEncoder> NewMultiPartFormDataEncoder();
// The content type for a file name from the process's extension table.
std::wstring GetMimeTypeOfFile(const std::wstring& fileName);

}  // namespace nimbrel::formdata
