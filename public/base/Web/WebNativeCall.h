#pragma once
// The binary interface between the framework library and the plug-in modules of the `native`
// URL scheme. The two sides are built separately and each keeps its own allocator, so they meet
// only through what this header declares: reference-counted interfaces with fixed GUIDs and a
// fixed slot order, two plain records (the parts of a URL, the tagged value of an argument
// list), the plug-in entry points and the rules below. Declarations only; both sides include it.
//
// Calling convention. Every operation is STDMETHODCALLTYPE and answers an HRESULT. S_OK means
// the operation did its work and filled its out-parameters. A failure answers WEB_E_FAILED (or
// E_POINTER / E_INVALIDARG for a missing out-parameter or argument) and leaves its message as the
// calling thread's error information (SetErrorInfo); read it with web::TakeErrorText. No C++
// exception ever crosses the boundary in either direction: an implementation catches everything
// at its operation's edge and reports it this way; a caller may turn a failure back into an
// exception of its own. Overloaded operations have distinct C++ names so the slot order cannot
// shift. Slot numbers count from 0 (0-2 are IUnknown's); a parent's slots come first.
//
// Results. Scalars, texts and interfaces come back through the trailing out-parameter(s):
//   - WebBool: one byte, 0 false, any other value true (test != 0, never read it as bool);
//   - Integer int32_t, Cardinal uint32_t, Int64 int64_t, Double double (IEEE 754);
//   - date-time: a double in the OLE automation form (days since 30 December 1899, fraction =
//     time of day);
//   - interface: the callee stores a counted reference (or nullptr) without releasing what the
//     variable held, so pass an empty variable; the caller releases the reference it gets.
//
// Texts (BSTR ownership). Text is a system wide string: UTF-16 with a 32-bit byte-length prefix,
// allocated and freed only through the SysAllocString family, so either side may free what the
// other allocated. A null BSTR is the empty text.
//   - A text argument belongs to the caller and is valid during the call only; it must be a real
//     BSTR (its length prefix is read), never a plain wide literal. The callee copies what it
//     keeps.
//   - A text result goes to a trailing BSTR* out-parameter. The caller passes a variable holding
//     nullptr or a BSTR it owns; the callee frees what the variable held (SysFreeString), stores a
//     newly allocated string there, and the caller frees that one.
//   - The text fields of TURLParts are owned by the record: whoever fills a record frees what its
//     fields held first; whoever owns a record frees its fields at the end (web::FreeURLParts).
//   - Argument lists (TWebVarRec) and text lists (BSTR arrays) belong to the caller, with what
//     they point to; they are passed as the address of the first element and the index of the
//     last one (count - 1; -1 for an empty list).
//
// Threads. The host calls the entry points on the engine's I/O thread (one request at a time);
// the objects of one request are used by one thread at a time, without locks (the I/O thread,
// or the main thread while a handler handed off through IWebContext::Invoke runs there).
#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <string>

using WebBool = std::uint8_t;  // one-byte Boolean of the binary interface

// Answered by an operation that failed with a message (see the error channel above).
inline constexpr HRESULT WEB_E_FAILED = static_cast<HRESULT>(0x80040201L);

// ---------------------------------------------------------------------------------------------
// Records

// The parts of a URL (filled by IWebContext::CrackUrl, held by a request). 32 bytes.
struct TURLParts {
  BSTR Scheme;         // 0: scheme without "://"
  BSTR Host;           // 4
  std::uint16_t Port;  // 8: the scheme's default when the URL names none; 0 without one
  std::uint16_t Pad;   // 10: zero
  BSTR UserName;       // 12
  BSTR Password;       // 16
  BSTR Path;           // 20: with its leading "/"
  BSTR Fragment;       // 24
  BSTR Query;          // 28: without "?"
};

// Type codes of a tagged value.
enum TWebVarType : std::uint8_t {
  vtInteger = 0,         // VInteger
  vtBoolean = 1,         // VBoolean (first byte)
  vtChar = 2,            // VChar (first byte)
  vtExtended = 3,        // VExtended: pointer to an 80-bit extended-precision value
  vtString = 4,          // VString: pointer to a length byte followed by that many bytes
  vtPointer = 5,         // VPointer
  vtPChar = 6,           // VPChar: zero-terminated single-byte text
  vtObject = 7,          // VObject
  vtClass = 8,           // VClass
  vtWideChar = 9,        // VWideChar (first two bytes)
  vtPWideChar = 10,      // VPWideChar: zero-terminated UTF-16 text
  vtAnsiString = 11,     // VAnsiString: counted single-byte text (see below)
  vtCurrency = 12,       // VCurrency: pointer to an int64 holding the amount x 10,000
  vtVariant = 13,        // VVariant: pointer to a VARIANT
  vtInterface = 14,      // VInterface
  vtWideString = 15,     // VWideString: a BSTR
  vtInt64 = 16,          // VInt64: pointer to the 64-bit value
  vtUnicodeString = 17,  // VUnicodeString: counted UTF-16 text (see below)
};
// A counted text points at its first character; the 32-bit count of characters lies in the four
// bytes before it and a zero character follows the last (nullptr is the empty text).

// One element of an argument list (8 bytes): the value or a pointer to it, then the type code.
struct TWebVarRec {
  union {
    std::int32_t VInteger;
    std::uint8_t VBoolean;
    char VChar;
    long double* VExtended;  // mingw's long double is the x87 80-bit format
    const unsigned char* VString;
    void* VPointer;
    const char* VPChar;
    void* VObject;
    void* VClass;
    wchar_t VWideChar;
    const wchar_t* VPWideChar;
    const char* VAnsiString;
    std::int64_t* VCurrency;
    VARIANT* VVariant;
    IUnknown* VInterface;
    BSTR VWideString;
    std::int64_t* VInt64;
    const wchar_t* VUnicodeString;
  };
  std::uint8_t VType;  // TWebVarType
  std::uint8_t Pad[3];
};

// A method reference (argument of IWebContext::Invoke): the callee calls Code(Data) on the
// thread it chooses. The code must not let a C++ exception escape (the host guards it anyway).
struct TWebMethod {
  void(STDMETHODCALLTYPE* Code)(void* Data);
  void* Data;
};

// The interface set is a 32-bit binary interface; the 64-bit test build (x64 has no other
// caller) lays the same records out by its own pointer size, so these asserts are 32-bit only.
#ifndef _WIN64
static_assert(sizeof(void*) == 4, "the interface set is a 32-bit binary interface");
static_assert(sizeof(TURLParts) == 32);
static_assert(offsetof(TURLParts, Scheme) == 0 && offsetof(TURLParts, Host) == 4);
static_assert(offsetof(TURLParts, Port) == 8 && offsetof(TURLParts, Pad) == 10);
static_assert(offsetof(TURLParts, UserName) == 12 && offsetof(TURLParts, Password) == 16);
static_assert(offsetof(TURLParts, Path) == 20 && offsetof(TURLParts, Fragment) == 24);
static_assert(offsetof(TURLParts, Query) == 28);
static_assert(sizeof(TWebVarRec) == 8 && offsetof(TWebVarRec, VType) == 4);
static_assert(sizeof(TWebMethod) == 8 && offsetof(TWebMethod, Data) == 4);
#endif
static_assert(sizeof(WebBool) == 1);

// ---------------------------------------------------------------------------------------------
// Interfaces. The host implements all but the last two, which a plug-in implements and hands in.

// {2891159D-4C15-4019-AF70-6BE0CD0887B0}
struct IWebBase : public IUnknown {
  // 3: the address of the implementing object (opaque to a plug-in).
  virtual HRESULT STDMETHODCALLTYPE Implementor(void** Result) = 0;
};

// {8B64B054-F1A8-4EF9-9137-8503A507A423}
// A body: bytes, or a file whose bytes are served from disk. The typed setters write their text
// (UTF-8) and report their MIME type to the response that owns the body (last report wins).
struct IWebPostData : public IWebBase {
  virtual HRESULT STDMETHODCALLTYPE GetSize(std::uint32_t* Result) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetS(BSTR* Result) = 0;              // 5: UTF-8 decoded
  virtual HRESULT STDMETHODCALLTYPE GetB(WebBool* Result) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE GetD(double* Result) = 0;            // 7
  virtual HRESULT STDMETHODCALLTYPE GetI(std::int32_t* Result) = 0;      // 8
  virtual HRESULT STDMETHODCALLTYPE GetDT(double* Result) = 0;           // 9
  virtual HRESULT STDMETHODCALLTYPE GetJSON(BSTR* Result) = 0;           // 10
  virtual HRESULT STDMETHODCALLTYPE SetS(BSTR Value) = 0;                // 11: text/plain
  virtual HRESULT STDMETHODCALLTYPE SetB(WebBool Value) = 0;             // 12
  virtual HRESULT STDMETHODCALLTYPE SetD(double Value) = 0;              // 13
  virtual HRESULT STDMETHODCALLTYPE SetI(std::int32_t Value) = 0;        // 14
  virtual HRESULT STDMETHODCALLTYPE SetDT(double Value) = 0;             // 15
  virtual HRESULT STDMETHODCALLTYPE SetJSON(BSTR Value) = 0;             // 16
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                         // 17
  virtual HRESULT STDMETHODCALLTYPE SetBytes(std::uint32_t Size, const void* Bytes) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE SetBytesFromFile(BSTR FileName) = 0;                  // 19
  // 20: copies at most Size bytes (the next ones of a file element) and answers the count.
  virtual HRESULT STDMETHODCALLTYPE GetBytes(std::uint32_t Size, void* Bytes,
                                             std::uint32_t* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveBtyesToFile(BSTR FileName) = 0;  // 21
};

// {12F8C908-99CC-4236-B9C5-1A59B4CE29F3}
// An ordered list of (key, value) pairs; a key may occur several times and is compared exactly.
// Values read back URL-decoded; writes store the text unchanged.
struct IWebStringMap : public IWebBase {
  virtual HRESULT STDMETHODCALLTYPE GetLength(std::int32_t* Result) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE GetEnumerate(BSTR Key, BSTR* Result) = 0;        // 5
  virtual HRESULT STDMETHODCALLTYPE GetKey(std::int32_t Index, BSTR* Result) = 0;    // 6
  virtual HRESULT STDMETHODCALLTYPE GetValue(std::int32_t Index, BSTR* Result) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE Find(BSTR Key, WebBool* Result) = 0;             // 8
  virtual HRESULT STDMETHODCALLTYPE Append(BSTR Key, BSTR Value) = 0;                // 9
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                     // 10
};

// {005D3727-5E4F-41BA-8F48-A2D56390C660}
// A string map kept by the host for a plug-in (or for all plug-ins); no slots of its own.
struct IWebSession : public IWebStringMap {};

struct IWebRunFileDialogCallback;
struct IWebRequest;
struct IWebResponse;

// {DB718499-4F7F-4F98-AAA1-A7505788EFAF}
// The context of one request: the serving plug-in, the requesting browser and frame.
struct IWebContext : public IWebBase {
  virtual HRESULT STDMETHODCALLTYPE GetFrameID(std::int64_t* Result) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetRootPath(BSTR* Result) = 0;         // 5
  // 6: fails with "the plugin has been destoryed!" once the serving plug-in is unloaded.
  virtual HRESULT STDMETHODCALLTYPE GetSession(IWebSession** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCommonSession(IWebSession** Result) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE GetWindowHandle(std::uint32_t* Result) = 0;  // 8
  // 9: InMainThread != 0 runs the method on the host's main thread and waits for it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(TWebMethod AMethod, WebBool InMainThread) = 0;
  // 10: Result = the system URL cracker's success; AURLParts is filled (see TURLParts).
  virtual HRESULT STDMETHODCALLTYPE CrackUrl(BSTR AUrl, TURLParts* AURLParts, WebBool* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE URLEncode(BSTR ASrc, BSTR* Result) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE URLDecode(BSTR ASrc, BSTR* Result) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE Eval(BSTR Code) = 0;                     // 13
  // 14: calls the page function Method with the arguments (texts quoted as script literals,
  // IWebScript values inserted as script) when the page defines it.
  virtual HRESULT STDMETHODCALLTYPE Call(BSTR Method, const TWebVarRec* Args,
                                         std::int32_t ArgsHigh) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProcessMessage() = 0;  // 15
  virtual HRESULT STDMETHODCALLTYPE OpenWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                               std::uint32_t Styles) = 0;  // 16
  virtual HRESULT STDMETHODCALLTYPE OpenModalWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                                    std::int32_t* Result) = 0;  // 17
  // 18-20: acceptTypes separated by ";"; the callback gets the chosen paths joined by ";".
  virtual HRESULT STDMETHODCALLTYPE OpenFileDialog(BSTR Title, BSTR DefaultFileName,
                                                   BSTR AcceptTypes,
                                                   IWebRunFileDialogCallback* Callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenMultiFileDialog(BSTR Title, BSTR DefaultFileName,
                                                        BSTR AcceptTypes,
                                                        IWebRunFileDialogCallback* Callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveFileDialog(BSTR Title, BSTR DefaultFileName,
                                                   BSTR AcceptTypes,
                                                   IWebRunFileDialogCallback* Callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  OpenFolderDialog(BSTR Title, BSTR DefaultDir,
                   IWebRunFileDialogCallback* Callback) = 0;  // 21
};

// {63E1F81A-D586-4394-B55B-3DE7924CB3A8}
// One request. After the plug-in's entry point has returned, the request is invalid: the
// operations that need the engine request fail with "request is invalid!" while the field
// accessors (URL parts, sub-path, query text) keep working.
struct IWebRequest : public IWebBase {
  virtual HRESULT STDMETHODCALLTYPE GetUrl(BSTR* Result) = 0;                  // 4
  virtual HRESULT STDMETHODCALLTYPE GetURLParts(TURLParts* Result) = 0;        // 5
  virtual HRESULT STDMETHODCALLTYPE GetContentType(BSTR* Result) = 0;          // 6
  virtual HRESULT STDMETHODCALLTYPE GetParam(BSTR Name, BSTR* Result) = 0;     // 7
  virtual HRESULT STDMETHODCALLTYPE GetParamStr(BSTR* Result) = 0;             // 8
  virtual HRESULT STDMETHODCALLTYPE GetParamMap(IWebStringMap** Result) = 0;   // 9
  virtual HRESULT STDMETHODCALLTYPE GetMethod(BSTR* Result) = 0;               // 10
  virtual HRESULT STDMETHODCALLTYPE GetSubPath(BSTR* Result) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) = 0;        // 12
  virtual HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) = 0;    // 13
  virtual HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE SetUrl(BSTR Value) = 0;                    // 15
  virtual HRESULT STDMETHODCALLTYPE SetURLParts(const TURLParts* Value) = 0;   // 16
  virtual HRESULT STDMETHODCALLTYPE SetParamStr(BSTR Value) = 0;               // 17
  virtual HRESULT STDMETHODCALLTYPE SetMethod(BSTR Value) = 0;                 // 18
  virtual HRESULT STDMETHODCALLTYPE SetSubPath(BSTR Value) = 0;                // 19
  virtual HRESULT STDMETHODCALLTYPE RelativeUrl(BSTR AUrl, BSTR* Result) = 0;  // 20
  // 21: AHeaders holds names and values in turn; an odd count fails.
  virtual HRESULT STDMETHODCALLTYPE New(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                        std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                        IWebRequest** Result) = 0;
  // 22: serves the request at once on the calling thread (following at most 10 redirects).
  virtual HRESULT STDMETHODCALLTYPE Request(IWebRequest* ARequest, IWebResponse** Result) = 0;
  // 23: Request(New(...)).
  virtual HRESULT STDMETHODCALLTYPE RequestUrl(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                               std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                               IWebResponse** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValid(WebBool* Result) = 0;  // 24
};

// {6FD9B2D4-BE06-456B-AC45-1865D78904C2}
// The answer being built. Status 0 means no status set yet.
struct IWebResponse : public IWebBase {
  virtual HRESULT STDMETHODCALLTYPE GetRedirectUrl(BSTR* Result) = 0;          // 4
  virtual HRESULT STDMETHODCALLTYPE GetStatus(std::int32_t* Result) = 0;       // 5
  virtual HRESULT STDMETHODCALLTYPE GetStatusText(BSTR* Result) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE GetMimeType(BSTR* Result) = 0;             // 7
  virtual HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) = 0;    // 8
  virtual HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) = 0;        // 10
  virtual HRESULT STDMETHODCALLTYPE SetRedirectUrl(BSTR Value) = 0;            // 11
  virtual HRESULT STDMETHODCALLTYPE SetStatus(std::int32_t Value) = 0;         // 12
  virtual HRESULT STDMETHODCALLTYPE SetStatusText(BSTR Value) = 0;             // 13
  virtual HRESULT STDMETHODCALLTYPE SetMimeType(BSTR Value) = 0;               // 14
  virtual HRESULT STDMETHODCALLTYPE Assign(IWebResponse* AResponse) = 0;       // 15
  virtual HRESULT STDMETHODCALLTYPE IsOK(WebBool* Result) = 0;                 // 16
  virtual HRESULT STDMETHODCALLTYPE OK(BSTR StatusText) = 0;          // 17: 200, "OK" if empty
  virtual HRESULT STDMETHODCALLTYPE Error(BSTR StatusText) = 0;       // 18: 500 "server error: "
  virtual HRESULT STDMETHODCALLTYPE BadRequest(BSTR StatusText) = 0;  // 19: 400 "bad request: "
  virtual HRESULT STDMETHODCALLTYPE RedirectTo(BSTR Url, std::int32_t Status) = 0;     // 20
  virtual HRESULT STDMETHODCALLTYPE Update(std::int32_t Status, BSTR StatusText) = 0;  // 21
  // 22: StatusText is a format with "%s", "%d" (and the other usual) placeholders.
  virtual HRESULT STDMETHODCALLTYPE UpdateFmt(std::int32_t Status, BSTR StatusText,
                                              const TWebVarRec* Args, std::int32_t ArgsHigh) = 0;
};

// {49095A80-6ADA-45F0-874D-1DC805B2A232}  Implemented by a plug-in; called on the main thread.
struct IWebRunFileDialogCallback : public IUnknown {
  // 3: the chosen paths joined with ";" (empty when the dialog was cancelled).
  virtual HRESULT STDMETHODCALLTYPE OnFileDialogDismissed(BSTR FilePaths) = 0;
};

// {F85FEC5F-3630-4637-8CD7-2C75F465EEF5}  Implemented by a plug-in: a piece of script that
// IWebContext::Call inserts into the call unquoted.
struct IWebScript : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* Result) = 0;  // 3
};

__CRT_UUID_DECL(IWebBase, 0x2891159D, 0x4C15, 0x4019, 0xAF, 0x70, 0x6B, 0xE0, 0xCD, 0x08, 0x87,
                0xB0)
__CRT_UUID_DECL(IWebPostData, 0x8B64B054, 0xF1A8, 0x4EF9, 0x91, 0x37, 0x85, 0x03, 0xA5, 0x07, 0xA4,
                0x23)
__CRT_UUID_DECL(IWebStringMap, 0x12F8C908, 0x99CC, 0x4236, 0xB9, 0xC5, 0x1A, 0x59, 0xB4, 0xCE, 0x29,
                0xF3)
__CRT_UUID_DECL(IWebSession, 0x005D3727, 0x5E4F, 0x41BA, 0x8F, 0x48, 0xA2, 0xD5, 0x63, 0x90, 0xC6,
                0x60)
__CRT_UUID_DECL(IWebContext, 0xDB718499, 0x4F7F, 0x4F98, 0xAA, 0xA1, 0xA7, 0x50, 0x57, 0x88, 0xEF,
                0xAF)
__CRT_UUID_DECL(IWebRequest, 0x63E1F81A, 0xD586, 0x4394, 0xB5, 0x5B, 0x3D, 0xE7, 0x92, 0x4C, 0xB3,
                0xA8)
__CRT_UUID_DECL(IWebResponse, 0x6FD9B2D4, 0xBE06, 0x456B, 0xAC, 0x45, 0x18, 0x65, 0xD7, 0x89, 0x04,
                0xC2)
__CRT_UUID_DECL(IWebRunFileDialogCallback, 0x49095A80, 0x6ADA, 0x45F0, 0x87, 0x4D, 0x1D, 0xC8, 0x05,
                0xB2, 0xA2, 0x32)
__CRT_UUID_DECL(IWebScript, 0xF85FEC5F, 0x3630, 0x4637, 0x8C, 0xD7, 0x2C, 0x75, 0xF4, 0x65, 0xEE,
                0xF5)

// ---------------------------------------------------------------------------------------------
// Plug-in entry points, exported by name ("NativeLoadResource", "NativeResourceRequire") from
// the plug-in module, stdcall. The interface arguments are the host's objects, valid during the
// call (AddRef what is kept). Neither may let a C++ exception escape.
extern "C" {
// "nrequire" requests (optional export). Answers true when it answered the request.
using TNativeResourceRequire = WebBool(STDMETHODCALLTYPE*)(IWebContext* Context,
                                                           IWebRequest* Request,
                                                           IWebResponse* Response);
// Every other method (required export). *FreeModule is true on entry; leaving it true lets the
// host unload the module once no request runs in it.
using TNativeLoadResource = WebBool(STDMETHODCALLTYPE*)(IWebContext* Context, IWebRequest* Request,
                                                        IWebResponse* Response,
                                                        WebBool* FreeModule);
}

// ---------------------------------------------------------------------------------------------
// The error channel and small text helpers, usable on either side (oleaut32).
namespace web {

// Callee side: records `message` as the calling thread's error information and answers
// WEB_E_FAILED. Never throws.
inline HRESULT ReportError(const wchar_t* message) noexcept {
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(::CreateErrorInfo(&create)) && create) {
    create->SetDescription(const_cast<LPOLESTR>(message ? message : L""));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      ::SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  return WEB_E_FAILED;
}

// Caller side, after a failed operation: the message it left (the thread's error information is
// taken and cleared), or "error 0x8000xxxx" when it left none.
inline std::wstring TakeErrorText(HRESULT hr) {
  std::wstring text;
  IErrorInfo* info = nullptr;
  if (::GetErrorInfo(0, &info) == S_OK && info) {
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description) {
      text.assign(description, ::SysStringLen(description));
      ::SysFreeString(description);
    }
    info->Release();
  }
  if (text.empty()) {
    text = L"error 0x";
    for (int shift = 28; shift >= 0; shift -= 4)
      text += L"0123456789ABCDEF"[(static_cast<unsigned>(hr) >> shift) & 0xF];
  }
  return text;
}

// A text result: frees what *out held and stores a new copy of `text` (nullptr for empty text).
inline HRESULT StoreText(BSTR* out, const wchar_t* text, std::size_t length) noexcept {
  if (!out) return E_POINTER;
  ::SysFreeString(*out);
  *out = nullptr;
  if (length == 0) return S_OK;
  *out = ::SysAllocStringLen(text, static_cast<UINT>(length));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The text of a BSTR argument (null is the empty text).
inline std::wstring TextOf(BSTR text) {
  return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

// Frees the text fields of a record and zeroes it.
inline void FreeURLParts(TURLParts* parts) noexcept {
  if (!parts) return;
  for (BSTR* field : {&parts->Scheme, &parts->Host, &parts->UserName, &parts->Password,
                      &parts->Path, &parts->Fragment, &parts->Query}) {
    ::SysFreeString(*field);
  }
  *parts = TURLParts{};
}

// Owns one BSTR (a text argument built by the caller, or a text result to be freed).
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::wstring& text)
      : p_(text.empty() ? nullptr : ::SysAllocStringLen(text.data(), UINT(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Bstr& operator=(Bstr&& o) noexcept {
    if (this != &o) {
      ::SysFreeString(p_);
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~Bstr() { ::SysFreeString(p_); }
  BSTR get() const { return p_; }
  BSTR* put() { return &p_; }  // for a result: the callee frees what it held
  std::wstring str() const { return TextOf(p_); }

 private:
  BSTR p_ = nullptr;
};

}  // namespace web
