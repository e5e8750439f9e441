#pragma once
// The context interfaces that carry one page call, its window options and its result between
// the framework library and its host program. The library creates every instance; the host
// only calls them. Reference counted; every method is stdcall and the slot order is fixed
// (overloads have distinct names). Texts are zero-terminated ANSI strings in the system code
// page; a returned text points into the object and stays valid while the object lives and the
// value is not changed.
#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <stdexcept>

namespace corvane {
using DBool = std::uint8_t;  // one-byte Boolean of the binary interface, tested != 0

// Raised by the two index checks (GetKey, the argument getters of IJsCallerInf); the message
// is ANSI text. It reaches the host: both modules share the C++ runtime.
class EContextIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};
}  // namespace corvane

// {60FDC766-3A8B-4099-8152-8EE674FA7A48}
inline constexpr GUID IID_IControlParamsInf = {
    0x60FDC766, 0x3A8B, 0x4099, {0x81, 0x52, 0x8E, 0xE6, 0x74, 0xFA, 0x7A, 0x48}};
// {F856069E-F7FE-4010-8A38-3E7902D06AC8}
inline constexpr GUID IID_IJsCallerInf = {
    0xF856069E, 0xF7FE, 0x4010, {0x8A, 0x38, 0x3E, 0x79, 0x02, 0xD0, 0x6A, 0xC8}};
// {77BDC84C-5B83-4844-9E98-A7F8A4FBCEA5}
inline constexpr GUID IID_IAppContext = {
    0x77BDC84C, 0x5B83, 0x4844, {0x9E, 0x98, 0xA7, 0xF8, 0xA4, 0xFB, 0xCE, 0xA5}};

// A bag of named window parameters; keys are compared exactly.
struct IControlParamsInf : public IUnknown {
  virtual void* STDMETHODCALLTYPE Instance() = 0;                                          // 3
  virtual void STDMETHODCALLTYPE Clear() = 0;                                              // 4
  virtual int STDMETHODCALLTYPE SetParamValue(const char* pKey, const char* pValue) = 0;   // 5
  virtual int STDMETHODCALLTYPE SetIntParamValue(const char* pKey, int aValue) = 0;        // 6
  virtual int STDMETHODCALLTYPE SetFloatParamValue(const char* pKey, double enValue) = 0;  // 7
  // Stores "-1" for true and "0" for false.
  virtual int STDMETHODCALLTYPE SetBooleanParamValue(const char* pKey,
                                                     corvane::DBool bValue) = 0;         // 8
  virtual const char* STDMETHODCALLTYPE GetParamValue(const char* pKey) = 0;             // 9
  virtual int STDMETHODCALLTYPE GetParamAsInteger(const char* pKey, int iDef) = 0;       // 10
  virtual double STDMETHODCALLTYPE GetParamAsFloat(const char* pKey, double enDef) = 0;  // 11
  virtual corvane::DBool STDMETHODCALLTYPE GetParamAsBoolean(const char* pKey,
                                                             corvane::DBool bDef) = 0;  // 12
  // Keys joined by "," in the order they were set (a key set twice is listed twice).
  virtual const char* STDMETHODCALLTYPE GetAllKeys() = 0;  // 13
  virtual int STDMETHODCALLTYPE GetKeyCount() = 0;         // 14
  // Throws corvane::EContextIndexError outside 0 .. GetKeyCount()-1.
  virtual const char* STDMETHODCALLTYPE GetKey(int index) = 0;  // 15
};

// One page call: function name, typed arguments (0 integer, 1 Boolean, 3 floating point,
// 4 string) and the result text.
struct IJsCallerInf : public IUnknown {
  virtual void* STDMETHODCALLTYPE Instance() = 0;  // 3
  virtual void STDMETHODCALLTYPE Clear() = 0;      // 4: arguments only
  virtual int STDMETHODCALLTYPE AddParamsText(int iDataType, const char* pData) = 0;      // 5
  virtual int STDMETHODCALLTYPE AddParamsInt(int iDataType, int iValue) = 0;              // 6
  virtual int STDMETHODCALLTYPE AddParamsFloat(int iDataType, double enValue) = 0;        // 7
  virtual int STDMETHODCALLTYPE AddParamsBool(int iDataType, corvane::DBool bValue) = 0;  // 8
  virtual int STDMETHODCALLTYPE CallerNO() = 0;                                           // 9
  virtual HWND STDMETHODCALLTYPE WebID() = 0;                                             // 10
  virtual const char* STDMETHODCALLTYPE FunName() = 0;                                    // 11
  virtual const char* STDMETHODCALLTYPE JsonParams() = 0;                                 // 12
  virtual int STDMETHODCALLTYPE FunCount() = 0;                                           // 13
  // 14 to 18 throw corvane::EContextIndexError outside 0 .. FunCount()-1.
  virtual const char* STDMETHODCALLTYPE GetFunParamValue(int idx) = 0;             // 14
  virtual int STDMETHODCALLTYPE GetFunParamType(int idx) = 0;                      // 15
  virtual int STDMETHODCALLTYPE GetFunParamAsInteger(int idx, int iDef) = 0;       // 16
  virtual double STDMETHODCALLTYPE GetFunParamAsFloat(int idx, double enDef) = 0;  // 17
  virtual corvane::DBool STDMETHODCALLTYPE GetFunParamAsBoolean(int idx,
                                                                corvane::DBool bDef) = 0;  // 18
  virtual int STDMETHODCALLTYPE SetRetData(const char* pData) = 0;                         // 19
  virtual const char* STDMETHODCALLTYPE GetRetData() = 0;                                  // 20
};

// The context of one call. ControlParams and JsCaller hand out a new reference (the caller
// releases it).
struct IAppContext : public IUnknown {
  virtual void* STDMETHODCALLTYPE Instance() = 0;                             // 3
  virtual int STDMETHODCALLTYPE CallerNO() = 0;                               // 4
  virtual HWND STDMETHODCALLTYPE WebID() = 0;                                 // 5
  virtual void STDMETHODCALLTYPE ControlParams(IControlParamsInf** out) = 0;  // 6
  virtual void STDMETHODCALLTYPE JsCaller(IJsCallerInf** out) = 0;            // 7
};

// __uuidof for hosts that ask for the interfaces by type.
#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(IControlParamsInf, 0x60FDC766, 0x3A8B, 0x4099, 0x81, 0x52, 0x8E, 0xE6, 0x74, 0xFA,
                0x7A, 0x48)
__CRT_UUID_DECL(IJsCallerInf, 0xF856069E, 0xF7FE, 0x4010, 0x8A, 0x38, 0x3E, 0x79, 0x02, 0xD0, 0x6A,
                0xC8)
__CRT_UUID_DECL(IAppContext, 0x77BDC84C, 0x5B83, 0x4844, 0x9E, 0x98, 0xA7, 0xF8, 0xA4, 0xFB, 0xCE,
                0xA5)
#endif
