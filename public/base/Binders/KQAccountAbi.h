#pragma once
// The calling contract of the maker's outside account module "KQAccount.dll", shared by every
// module of the system that binds it (and by its test double). The module is loaded once per
// process and published through the global window class "tamberk.kqaccount.class", whose class
// record's window-procedure field holds the address of the module's entry table; whichever
// module binds first loads the library, later binders find the class.
//
// Interfaces: abstract structs deriving from IUnknown, every method stdcall, slots fixed by
// position (unused slots are placeholders). Texts in are wide zero-terminated strings; texts
// out are BSTRs the caller frees (SysFreeString). Booleans are one byte.
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace binders::kqaccount {

inline constexpr char kClassName[] = "tamberk.kqaccount.class";

struct IKQAError;
struct IKQAUser;
struct IKQALoginManager;
struct IKQABase;

// attach / detach (cells at 8 and 12): the address of the caller's service reference and the
// caller's module instance; attach sets the reference.
using AttachFn = void(__stdcall*)(void** serviceRef, HINSTANCE caller);
// The service getter (held by the cell whose address is at 20): the service reference in,
// the address of a variable holding the IKQABase reference out.
using ServiceGetterFn = IKQABase**(__stdcall*)(void* serviceRef);

struct EntryTable {
  void* cell0;
  void* cell4;
  AttachFn attach;
  AttachFn detach;
  void* cell16;
  ServiceGetterFn* serviceGetterCell;
};
#ifndef _WIN64  // the module's 32-bit table; the 64-bit test build has pointer-sized cells
static_assert(offsetof(EntryTable, attach) == 8);
static_assert(offsetof(EntryTable, detach) == 12);
static_assert(offsetof(EntryTable, serviceGetterCell) == 20);
#endif

// The error object of a failed sign-in.
struct IKQAError : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Message(BSTR* out) = 0;  // 7
};

// A signed-in user.
struct IKQAUser : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE UserJson(BSTR* out) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Token(BSTR* out) = 0;      // 6
  virtual HRESULT STDMETHODCALLTYPE AccountId(BSTR* out) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE Slot8() = 0;
  virtual HRESULT STDMETHODCALLTYPE UserName(BSTR* out) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE Slot10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh(BSTR* unused) = 0;  // 15
};

// The login-change event: the old and the new user's JSON, the id of the process that changed
// the user and its application ID; `data` is what was registered with it.
using LoginChangeProc = void(__stdcall*)(void* data, const wchar_t* oldUserJson,
                                         const wchar_t* newUserJson, std::uint32_t processId,
                                         const wchar_t* appId);

// The module's login state: who is signed in, for which application.
struct IKQALoginManager : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Domain(BSTR* out) = 0;            // 6: the text slot 13 wrote
  virtual std::uint8_t STDMETHODCALLTYPE SignedIn() = 0;              // 7
  virtual HRESULT STDMETHODCALLTYPE CurrentUser(IKQAUser** out) = 0;  // 8, nullptr: nobody
  virtual HRESULT STDMETHODCALLTYPE Slot9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;
  // 13: the main program writes its application ID here, the plug-in its domain text.
  virtual HRESULT STDMETHODCALLTYPE SetAppId(const wchar_t* appId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentUser(IKQAUser* user) = 0;  // 14, nullptr: none
  // 15: a method pointer (code, data); a null code withdraws it.
  virtual HRESULT STDMETHODCALLTYPE SetLoginChangeEvent(LoginChangeProc code, void* data) = 0;
};

// {6B0D3556-FD68-45F0-BF21-B1380249BE17}
inline constexpr GUID IID_IKQABase = {
    0x6B0D3556, 0xFD68, 0x45F0, {0xBF, 0x21, 0xB1, 0x38, 0x02, 0x49, 0xBE, 0x17}};
// {F89769DF-2D23-4BB7-9221-29D893EAFF65}
inline constexpr GUID IID_IKQALoginManager = {
    0xF89769DF, 0x2D23, 0x4BB7, {0x92, 0x21, 0x29, 0xD8, 0x93, 0xEA, 0xFF, 0x65}};

// The account service.
struct IKQABase : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot6() = 0;
  virtual HRESULT STDMETHODCALLTYPE AppId(BSTR* out) = 0;      // 7: as initialised
  virtual HRESULT STDMETHODCALLTYPE AppSecret(BSTR* out) = 0;  // 8: the initialised product key
  virtual HRESULT STDMETHODCALLTYPE Slot9() = 0;
  virtual HRESULT STDMETHODCALLTYPE LoginManager(IKQALoginManager** out) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(const wchar_t* appId, const wchar_t* productKey,
                                               const wchar_t* serviceBaseUrl) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE Slot13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot16() = 0;
  // 17: a user object, or an error object on failure.
  virtual HRESULT STDMETHODCALLTYPE SignIn(const wchar_t* userName, const wchar_t* password,
                                           IKQAError** error, IKQAUser** user) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot18() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot19() = 0;
  // 20: a user object from the user JSON the module writes (empty on failure).
  virtual HRESULT STDMETHODCALLTYPE UserFromJson(const wchar_t* userJson, IKQAUser** user) = 0;
};

}  // namespace binders::kqaccount
