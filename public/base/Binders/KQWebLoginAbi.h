#pragma once
// The calling contract of the maker's outside web-login module "KQWebLogin.dll", shared by every
// module of the system that binds it (and by its test double). The module is loaded once per
// process and published through the global window class "tamberk.kqweblogin.class", whose class
// record's window-procedure field holds the address of the module's function table:
//   entry 2  attach a client, entry 3 detach it (register convention: the address of the
//            client's table variable, the client's module instance);
//   entry 5  the address of a cell holding a routine that, called with the table (register
//            convention), answers the address of the variable holding the service object.
//
// The service: an abstract struct deriving from IUnknown, every method stdcall, slots fixed by
// position (unused slots are placeholders). Texts in are wide zero-terminated strings; texts out
// are BSTRs the caller frees; Booleans are one byte. A method pointer of the module's language
// travels as its two halves, code then data (the layout of one passed by value).
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <cstdint>

namespace binders::kqweblogin {

inline constexpr char kClassName[] = "tamberk.kqweblogin.class";

// Fills `areaCode` (a BSTR the callee allocates) with the area code; `data` is the provider.
using AreaCodeProc = void(__stdcall*)(void* data, BSTR* areaCode);
// An event with one text (add company, update user info).
using TextEventProc = void(__stdcall*)(const wchar_t* text, void* data);
// The message event: a kind, two texts, a flag, and the data it was registered with.
using MessageEventProc = void(__stdcall*)(std::int32_t kind, const wchar_t* title,
                                          const wchar_t* content, std::int32_t flags, void* data);

struct IKQWebLoginService : public IUnknown {
  virtual void STDMETHODCALLTYPE Slot3() = 0;
  virtual void STDMETHODCALLTYPE Slot4() = 0;
  virtual void STDMETHODCALLTYPE Slot5() = 0;
  virtual void STDMETHODCALLTYPE Slot6() = 0;
  virtual void STDMETHODCALLTYPE Slot7() = 0;
  virtual void STDMETHODCALLTYPE Slot8() = 0;
  virtual void STDMETHODCALLTYPE CompanyBindType(BSTR* out) = 0;  // 9
  virtual void STDMETHODCALLTYPE Slot10() = 0;
  virtual void STDMETHODCALLTYPE Slot11() = 0;
  virtual void STDMETHODCALLTYPE Slot12() = 0;
  virtual void STDMETHODCALLTYPE Slot13() = 0;
  virtual void STDMETHODCALLTYPE Slot14() = 0;
  virtual void STDMETHODCALLTYPE Slot15() = 0;
  virtual void STDMETHODCALLTYPE Slot16() = 0;
  virtual void STDMETHODCALLTYPE Slot17() = 0;
  virtual void STDMETHODCALLTYPE Slot18() = 0;
  virtual void STDMETHODCALLTYPE Slot19() = 0;
  virtual void STDMETHODCALLTYPE SetDebug(std::uint8_t debug) = 0;  // 20
  virtual void STDMETHODCALLTYPE Slot21() = 0;
  virtual void STDMETHODCALLTYPE SetCompanyBindType(const wchar_t* value) = 0;  // 22
  virtual void STDMETHODCALLTYPE SetOfflinePage(BSTR url) = 0;                  // 23
  virtual void STDMETHODCALLTYPE Slot24() = 0;
  virtual void STDMETHODCALLTYPE Slot25() = 0;
  virtual void STDMETHODCALLTYPE Slot26() = 0;
  virtual void STDMETHODCALLTYPE Slot27() = 0;
  virtual void STDMETHODCALLTYPE Slot28() = 0;
  virtual void STDMETHODCALLTYPE Slot29() = 0;
  virtual void STDMETHODCALLTYPE Slot30() = 0;
  virtual void STDMETHODCALLTYPE Slot31() = 0;
  virtual void STDMETHODCALLTYPE Slot32() = 0;
  virtual void STDMETHODCALLTYPE Slot33() = 0;
  virtual void STDMETHODCALLTYPE Initialize() = 0;  // 34
  virtual void STDMETHODCALLTYPE Slot35() = 0;
  virtual void STDMETHODCALLTYPE Slot36() = 0;
  virtual void STDMETHODCALLTYPE Slot37() = 0;
  // 38: a form window; the module's integer answer.
  virtual std::int32_t STDMETHODCALLTYPE ShowForm(const wchar_t* url, std::int32_t width,
                                                  std::int32_t height, std::uint8_t stayOnTop) = 0;
  virtual void STDMETHODCALLTYPE Slot39() = 0;
  // 40: a modal form window; the module's integer answer.
  virtual std::int32_t STDMETHODCALLTYPE ShowModalForm(const wchar_t* url, std::int32_t width,
                                                       std::int32_t height) = 0;
  virtual void STDMETHODCALLTYPE Slot41() = 0;
  // 42-45: registrations; a null code withdraws one.
  virtual void STDMETHODCALLTYPE SetAreaCodeProvider(AreaCodeProc code, void* data) = 0;
  virtual void STDMETHODCALLTYPE SetAddCompanyEvent(TextEventProc proc, void* data) = 0;
  virtual void STDMETHODCALLTYPE SetUpdateUserInfoEvent(TextEventProc proc, void* data) = 0;
  virtual void STDMETHODCALLTYPE SetMessageEvent(MessageEventProc proc, void* data) = 0;
};

// {8847473C-F8D3-4B81-B304-EAD322386DEB}: the same service with the modal form's text answer.
inline constexpr GUID IID_IKQWebLoginModalText = {
    0x8847473C, 0xF8D3, 0x4B81, {0xB3, 0x04, 0xEA, 0xD3, 0x22, 0x38, 0x6D, 0xEB}};

struct IKQWebLoginModalText : public IKQWebLoginService {
  // 46: a modal form window; the module's text answer.
  virtual void STDMETHODCALLTYPE ShowModalFormText(const wchar_t* url, std::int32_t width,
                                                   std::int32_t height, BSTR* result) = 0;
};

}  // namespace binders::kqweblogin
