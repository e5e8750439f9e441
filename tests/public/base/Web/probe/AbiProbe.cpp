// The probe module of the interface-set ABI test (see AbiProbe.h).
#include "public/base/Web/AbiProbe.h"

#include <cwchar>
#include <string>

#include "Win/ComObject.h"

namespace {

// Builds COM objects that do no real work: a call is turned into a text record of its slot number
// and inputs, and its outputs get fixed values or fresh probes. CreateWebProbe makes one by kind;
// its methods go through Hit, which passes the arguments in order to the Put overload picked by
// type and then stores the record in gJournal. ProbeJournal returns a copy of that text. One
// journal serves all probes and is overwritten, not appended to, so it must be read before the
// next probe call.
std::wstring gJournal;  // the tests call from one thread

// The record of one call in progress. Put overloads for inputs append to text; those for outputs
// leave it alone, so inputs k and v at slot 9 end up as 9|k|v.
struct Rec {
  int slot;
  std::wstring text;
  void Add(const std::wstring& piece) { text += L"|" + piece; }
};

std::wstring Number(long long v) { return std::to_wstring(v); }

// Declared ahead because the definitions form a circle: probe methods call Hit, Hit calls Put, and
// Put for an interface output creates another probe through Make.
IUnknown* NewProbe(ProbeKind kind);

// Leaves the caller with one reference: QueryInterface adds it and Release drops the one from
// NewProbe. If the interface is refused, that Release frees the probe. The kind must be a listed
// one, as u is not tested for null.
template <typename I>
HRESULT Make(ProbeKind kind, I** out) {
  IUnknown* u = NewProbe(kind);
  HRESULT hr = u->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
  u->Release();
  return hr;
}

// Inputs are recorded as text; outputs are filled with values derived from the slot.
void Put(Rec& r, BSTR s) { r.Add(s ? web::TextOf(s) : L"<null>"); }
void Put(Rec& r, WebBool b) { r.Add(L"b" + Number(b)); }
void Put(Rec& r, std::int32_t v) { r.Add(Number(v)); }
void Put(Rec& r, std::uint32_t v) { r.Add(L"u" + Number(v)); }
// Seventeen significant digits tell any two different finite doubles apart: 0.5 stays 0.5, while
// 0.1 is written as 0.10000000000000001.
void Put(Rec& r, double v) {
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%.17g", v);
  r.Add(buf);
}
void Put(Rec& r, const void* p) { r.Add(p ? L"bytes" : L"nobytes"); }
// The const marks an input here. The same pointer type without const selects the overload that
// fills it, and BSTR pointers follow the same rule.
void Put(Rec& r, const TURLParts* p) { r.Add(p ? L"parts:" + web::TextOf(p->Host) : L"noparts"); }
void Put(Rec& r, TWebMethod m) { r.Add(m.Code ? L"method" : L"nomethod"); }
void Put(Rec& r, const TWebVarRec* a) { r.Add(a ? L"vt" + Number(a->VType) : L"noargs"); }
void Put(Rec& r, const BSTR* list) { r.Add(list ? L"list:" + web::TextOf(list[0]) : L"nolist"); }
void Put(Rec& r, IUnknown* i) { r.Add(i ? L"iface" : L"noiface"); }
void Put(Rec& r, BSTR* out) {
  web::StoreText(out, (L"s" + Number(r.slot)).c_str(), 1 + Number(r.slot).size());
}
void Put(Rec&, WebBool* out) { *out = 0xF0; }
void Put(Rec& r, std::int32_t* out) { *out = -(r.slot * 1000 + 7); }
void Put(Rec& r, std::uint32_t* out) { *out = 0xC0000000u + unsigned(r.slot); }
// Both halves are filled, so a cut to 32 bits shows: slot 4 gives 0x1122334455667704, whose low
// half is 0x55667704.
void Put(Rec& r, std::int64_t* out) { *out = 0x1122334455667700LL + r.slot; }
void Put(Rec& r, double* out) { *out = r.slot + 0.25; }
// The caller's struct goes through FreeURLParts before it is filled, so it must be initialized
// although it is an output. Slot 5 yields port 5 and a newly allocated host h5.
void Put(Rec& r, TURLParts* out) {
  web::FreeURLParts(out);
  out->Host = ::SysAllocString((L"h" + Number(r.slot)).c_str());
  out->Port = std::uint16_t(r.slot);
}
void Put(Rec&, IWebSession** out) { Make(ProbeKind::Session, out); }
// A session probe serves as the string map too, since it lists IWebStringMap among its parents.
void Put(Rec&, IWebStringMap** out) { Make(ProbeKind::Session, out); }
void Put(Rec&, IWebPostData** out) { Make(ProbeKind::PostData, out); }
void Put(Rec&, IWebRequest** out) { Make(ProbeKind::Request, out); }
void Put(Rec&, IWebResponse** out) { Make(ProbeKind::Response, out); }

// The comma fold runs Put from left to right, which keeps inputs in parameter order. Output
// pointers are written without a null test. Find on the session probe with key k journals 8|k and
// sets the result to 0xF0.
template <typename... A>
HRESULT Hit(int slot, A... args) {
  Rec r{slot, {}};
  (Put(r, args), ...);
  gJournal = Number(slot) + r.text;
  return S_OK;
}

// IWebBase's slot and the IUnknown answers for the interface and its parents.
template <typename I, typename... Parents>
class Probe : public win::ComObject<I> {
 public:
  // Slot 3 is the first after the three IUnknown methods. Hit would not do here: a void** converts
  // to const void* and would be journaled as bytes, not filled. The pointer carries no reference,
  // so it lasts only as long as the probe.
  HRESULT STDMETHODCALLTYPE Implementor(void** result) override {
    gJournal = L"3";
    *result = static_cast<void*>(this);
    return S_OK;
  }

 protected:
  // Tries the parents in the order listed and keeps the first match, cast to that parent's base.
  // Without a match the answer is null; no reference is added here.
  void* AlsoAnswers(REFIID iid) override {
    void* out = nullptr;
    ((out = out ? out : (iid == __uuidof(Parents) ? static_cast<Parents*>(this) : nullptr)), ...);
    return out;
  }
};

// Slots start at 4 because Implementor has 3. The numbers are typed by hand and must follow the
// interface's declaration order, which fixes the vtable; the order of the overrides in this class
// has no effect on it.
class PostDataProbe : public Probe<IWebPostData, IWebBase> {
 public:
  HRESULT STDMETHODCALLTYPE GetSize(std::uint32_t* r) override { return Hit(4, r); }
  HRESULT STDMETHODCALLTYPE GetS(BSTR* r) override { return Hit(5, r); }
  HRESULT STDMETHODCALLTYPE GetB(WebBool* r) override { return Hit(6, r); }
  HRESULT STDMETHODCALLTYPE GetD(double* r) override { return Hit(7, r); }
  HRESULT STDMETHODCALLTYPE GetI(std::int32_t* r) override { return Hit(8, r); }
  HRESULT STDMETHODCALLTYPE GetDT(double* r) override { return Hit(9, r); }
  HRESULT STDMETHODCALLTYPE GetJSON(BSTR* r) override { return Hit(10, r); }
  HRESULT STDMETHODCALLTYPE SetS(BSTR v) override { return Hit(11, v); }
  HRESULT STDMETHODCALLTYPE SetB(WebBool v) override { return Hit(12, v); }
  HRESULT STDMETHODCALLTYPE SetD(double v) override { return Hit(13, v); }
  HRESULT STDMETHODCALLTYPE SetI(std::int32_t v) override { return Hit(14, v); }
  HRESULT STDMETHODCALLTYPE SetDT(double v) override { return Hit(15, v); }
  HRESULT STDMETHODCALLTYPE SetJSON(BSTR v) override { return Hit(16, v); }
  HRESULT STDMETHODCALLTYPE Clear() override { return Hit(17); }
  HRESULT STDMETHODCALLTYPE SetBytes(std::uint32_t n, const void* b) override {
    return Hit(18, n, b);
  }
  HRESULT STDMETHODCALLTYPE SetBytesFromFile(BSTR f) override { return Hit(19, f); }
  HRESULT STDMETHODCALLTYPE GetBytes(std::uint32_t n, void* b, std::uint32_t* r) override {
    // Writes one byte, and only into a buffer with room. With n = 8 the journal reads 20|u8|bytes
    // and the result is 0xC0000014, unrelated to the bytes written.
    if (b && n) static_cast<char*>(b)[0] = 'P';
    return Hit(20, n, static_cast<const void*>(b), r);
  }
  HRESULT STDMETHODCALLTYPE SaveBtyesToFile(BSTR f) override { return Hit(21, f); }
};

class SessionProbe : public Probe<IWebSession, IWebStringMap, IWebBase> {
 public:
  HRESULT STDMETHODCALLTYPE GetLength(std::int32_t* r) override { return Hit(4, r); }
  HRESULT STDMETHODCALLTYPE GetEnumerate(BSTR k, BSTR* r) override { return Hit(5, k, r); }
  // Same signature as GetValue, so the slot tells them apart: index 2 gives 6|2 and s6 here, 7|2
  // and s7 there.
  HRESULT STDMETHODCALLTYPE GetKey(std::int32_t i, BSTR* r) override { return Hit(6, i, r); }
  HRESULT STDMETHODCALLTYPE GetValue(std::int32_t i, BSTR* r) override { return Hit(7, i, r); }
  HRESULT STDMETHODCALLTYPE Find(BSTR k, WebBool* r) override { return Hit(8, k, r); }
  HRESULT STDMETHODCALLTYPE Append(BSTR k, BSTR v) override { return Hit(9, k, v); }
  HRESULT STDMETHODCALLTYPE Clear() override { return Hit(10); }
};

class ContextProbe : public Probe<IWebContext, IWebBase> {
 public:
  HRESULT STDMETHODCALLTYPE GetFrameID(std::int64_t* r) override { return Hit(4, r); }
  HRESULT STDMETHODCALLTYPE GetRootPath(BSTR* r) override { return Hit(5, r); }
  HRESULT STDMETHODCALLTYPE GetSession(IWebSession** r) override { return Hit(6, r); }
  HRESULT STDMETHODCALLTYPE GetCommonSession(IWebSession** r) override { return Hit(7, r); }
  HRESULT STDMETHODCALLTYPE GetWindowHandle(std::uint32_t* r) override { return Hit(8, r); }
  HRESULT STDMETHODCALLTYPE Invoke(TWebMethod m, WebBool b) override {
    // Runs before Hit, so even if the callback calls a probe itself, the record left at the end is
    // the one for Invoke, such as 9|method|b1.
    if (m.Code) m.Code(m.Data);
    return Hit(9, m, b);
  }
  HRESULT STDMETHODCALLTYPE CrackUrl(BSTR u, TURLParts* p, WebBool* r) override {
    return Hit(10, u, p, r);
  }
  HRESULT STDMETHODCALLTYPE URLEncode(BSTR s, BSTR* r) override { return Hit(11, s, r); }
  HRESULT STDMETHODCALLTYPE URLDecode(BSTR s, BSTR* r) override { return Hit(12, s, r); }
  HRESULT STDMETHODCALLTYPE Eval(BSTR c) override { return Hit(13, c); }
  HRESULT STDMETHODCALLTYPE Call(BSTR m, const TWebVarRec* a, std::int32_t h) override {
    return Hit(14, m, a, h);
  }
  HRESULT STDMETHODCALLTYPE ProcessMessage() override { return Hit(15); }
  HRESULT STDMETHODCALLTYPE OpenWindow(BSTR u, std::int32_t w, std::int32_t h,
                                       std::uint32_t s) override {
    return Hit(16, u, w, h, s);
  }
  HRESULT STDMETHODCALLTYPE OpenModalWindow(BSTR u, std::int32_t w, std::int32_t h,
                                            std::int32_t* r) override {
    return Hit(17, u, w, h, r);
  }
  // The callback is recorded as iface or noiface and nothing more: it is neither called nor kept.
  HRESULT STDMETHODCALLTYPE OpenFileDialog(BSTR t, BSTR d, BSTR a,
                                           IWebRunFileDialogCallback* c) override {
    return Hit(18, t, d, a, static_cast<IUnknown*>(c));
  }
  HRESULT STDMETHODCALLTYPE OpenMultiFileDialog(BSTR t, BSTR d, BSTR a,
                                                IWebRunFileDialogCallback* c) override {
    return Hit(19, t, d, a, static_cast<IUnknown*>(c));
  }
  HRESULT STDMETHODCALLTYPE SaveFileDialog(BSTR t, BSTR d, BSTR a,
                                           IWebRunFileDialogCallback* c) override {
    return Hit(20, t, d, a, static_cast<IUnknown*>(c));
  }
  HRESULT STDMETHODCALLTYPE OpenFolderDialog(BSTR t, BSTR d,
                                             IWebRunFileDialogCallback* c) override {
    return Hit(21, t, d, static_cast<IUnknown*>(c));
  }
};

class RequestProbe : public Probe<IWebRequest, IWebBase> {
 public:
  HRESULT STDMETHODCALLTYPE GetUrl(BSTR* r) override { return Hit(4, r); }
  HRESULT STDMETHODCALLTYPE GetURLParts(TURLParts* r) override { return Hit(5, r); }
  HRESULT STDMETHODCALLTYPE GetContentType(BSTR* r) override { return Hit(6, r); }
  HRESULT STDMETHODCALLTYPE GetParam(BSTR n, BSTR* r) override { return Hit(7, n, r); }
  HRESULT STDMETHODCALLTYPE GetParamStr(BSTR* r) override { return Hit(8, r); }
  HRESULT STDMETHODCALLTYPE GetParamMap(IWebStringMap** r) override { return Hit(9, r); }
  HRESULT STDMETHODCALLTYPE GetMethod(BSTR* r) override { return Hit(10, r); }
  HRESULT STDMETHODCALLTYPE GetSubPath(BSTR* r) override { return Hit(11, r); }
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** r) override { return Hit(12, r); }
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR n, BSTR* r) override { return Hit(13, n, r); }
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** r) override { return Hit(14, r); }
  HRESULT STDMETHODCALLTYPE SetUrl(BSTR v) override { return Hit(15, v); }
  HRESULT STDMETHODCALLTYPE SetURLParts(const TURLParts* v) override { return Hit(16, v); }
  HRESULT STDMETHODCALLTYPE SetParamStr(BSTR v) override { return Hit(17, v); }
  HRESULT STDMETHODCALLTYPE SetMethod(BSTR v) override { return Hit(18, v); }
  HRESULT STDMETHODCALLTYPE SetSubPath(BSTR v) override { return Hit(19, v); }
  HRESULT STDMETHODCALLTYPE RelativeUrl(BSTR u, BSTR* r) override { return Hit(20, u, r); }
  // Of the list h only the first element is recorded, and hh is not checked against it. The result
  // is a fresh request probe.
  HRESULT STDMETHODCALLTYPE New(BSTR m, BSTR u, const BSTR* h, std::int32_t hh, WebBool rel,
                                IWebRequest** r) override {
    return Hit(21, m, u, h, hh, rel, r);
  }
  HRESULT STDMETHODCALLTYPE Request(IWebRequest* q, IWebResponse** r) override {
    return Hit(22, static_cast<IUnknown*>(q), r);
  }
  HRESULT STDMETHODCALLTYPE RequestUrl(BSTR m, BSTR u, const BSTR* h, std::int32_t hh, WebBool rel,
                                       IWebResponse** r) override {
    return Hit(23, m, u, h, hh, rel, r);
  }
  HRESULT STDMETHODCALLTYPE IsValid(WebBool* r) override { return Hit(24, r); }
};

class ResponseProbe : public Probe<IWebResponse, IWebBase> {
 public:
  HRESULT STDMETHODCALLTYPE GetRedirectUrl(BSTR* r) override { return Hit(4, r); }
  HRESULT STDMETHODCALLTYPE GetStatus(std::int32_t* r) override { return Hit(5, r); }
  HRESULT STDMETHODCALLTYPE GetStatusText(BSTR* r) override { return Hit(6, r); }
  HRESULT STDMETHODCALLTYPE GetMimeType(BSTR* r) override { return Hit(7, r); }
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR n, BSTR* r) override { return Hit(8, n, r); }
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** r) override { return Hit(9, r); }
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** r) override { return Hit(10, r); }
  HRESULT STDMETHODCALLTYPE SetRedirectUrl(BSTR v) override { return Hit(11, v); }
  HRESULT STDMETHODCALLTYPE SetStatus(std::int32_t v) override { return Hit(12, v); }
  HRESULT STDMETHODCALLTYPE SetStatusText(BSTR v) override { return Hit(13, v); }
  HRESULT STDMETHODCALLTYPE SetMimeType(BSTR v) override { return Hit(14, v); }
  HRESULT STDMETHODCALLTYPE Assign(IWebResponse* a) override {
    return Hit(15, static_cast<IUnknown*>(a));
  }
  HRESULT STDMETHODCALLTYPE IsOK(WebBool* r) override { return Hit(16, r); }
  HRESULT STDMETHODCALLTYPE OK(BSTR t) override { return Hit(17, t); }
  HRESULT STDMETHODCALLTYPE Error(BSTR t) override { return Hit(18, t); }
  HRESULT STDMETHODCALLTYPE BadRequest(BSTR t) override { return Hit(19, t); }
  HRESULT STDMETHODCALLTYPE RedirectTo(BSTR u, std::int32_t s) override { return Hit(20, u, s); }
  // Number before text, the reverse of RedirectTo: 404 and x give 21|404|x here, while x and 302
  // give 20|x|302 there.
  HRESULT STDMETHODCALLTYPE Update(std::int32_t s, BSTR t) override { return Hit(21, s, t); }
  HRESULT STDMETHODCALLTYPE UpdateFmt(std::int32_t s, BSTR t, const TWebVarRec* a,
                                      std::int32_t h) override {
    return Hit(22, s, t, a, h);
  }
};

// Derives from ComObject directly, without Implementor, so its own first method takes slot 3; the
// same holds for ScriptProbe.
class DialogCallbackProbe : public win::ComObject<IWebRunFileDialogCallback> {
 public:
  HRESULT STDMETHODCALLTYPE OnFileDialogDismissed(BSTR paths) override { return Hit(3, paths); }
};

class ScriptProbe : public win::ComObject<IWebScript> {
 public:
  HRESULT STDMETHODCALLTYPE GetText(BSTR* r) override { return Hit(3, r); }
};

// Asks QueryInterface for IUnknown, the pointer COM uses for identity, instead of casting. That
// raises the count to 2, and Release brings it back to the 1 the caller owns.
template <typename T>
IUnknown* NewAs() {
  auto* p = new T;  // one reference, handed to the caller
  IUnknown* u = nullptr;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u));
  p->Release();
  return u;
}

// A value outside the listed kinds matches no case and ends in null, which CreateWebProbe reports
// as an error.
IUnknown* NewProbe(ProbeKind kind) {
  switch (kind) {
    case ProbeKind::PostData: return NewAs<PostDataProbe>();
    case ProbeKind::Session: return NewAs<SessionProbe>();
    case ProbeKind::Context: return NewAs<ContextProbe>();
    case ProbeKind::Request: return NewAs<RequestProbe>();
    case ProbeKind::Response: return NewAs<ResponseProbe>();
    case ProbeKind::DialogCallback: return NewAs<DialogCallbackProbe>();
    case ProbeKind::Script: return NewAs<ScriptProbe>();
  }
  return nullptr;
}

}  // namespace

extern "C" {

// On success the caller owns one reference. An unknown kind sets *out to null and gives
// E_INVALIDARG; a null out gives E_POINTER.
HRESULT __stdcall CreateWebProbe(int kind, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = NewProbe(static_cast<ProbeKind>(kind));
  return *out ? S_OK : E_INVALIDARG;
}

// The caller frees the returned string with SysFreeString. Reading does not clear the journal,
// which is empty until the first probe call.
BSTR __stdcall ProbeJournal() {
  return ::SysAllocStringLen(gJournal.data(), UINT(gJournal.size()));
}

}  // extern "C"
