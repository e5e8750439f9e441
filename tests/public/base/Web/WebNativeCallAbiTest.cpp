// The plug-in interface set is a binary contract between separately built modules. These tests
// call every operation of every interface of a separately built probe module twice, raw through
// the vtable slot the contract gives it and through the C++ declaration, and compare what arrived
// and what came back; they also pin the GUIDs and the record layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "AbiProbe.h"
#include "Web/WebNativeCall.h"
#include "support/TestSupport.h"

namespace {

// One argument of a given parameter type: an input value, or storage for an output whose text
// the test compares.
template <typename T>
struct Arg;
template <>
struct Arg<BSTR> {
  // The wrapper owns the string for the whole call; get() only lends the raw pointer.
  web::Bstr b{L"in-text"};
  BSTR get() { return b.get(); }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<BSTR*> {
  web::Bstr b{L"old"};  // the callee frees what the variable held
  BSTR* get() { return b.put(); }
  std::wstring Out() { return b.str(); }
};
template <>
struct Arg<const BSTR*> {
  // The array holds pointers borrowed from items, so items must stay declared before list: members
  // are initialised in declaration order.
  web::Bstr items[2] = {web::Bstr(L"Name"), web::Bstr(L"Value")};
  BSTR list[2] = {items[0].get(), items[1].get()};
  const BSTR* get() { return list; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<WebBool> {
  // Neither 0 nor 1, so a side that turns the byte into a plain true shows up in the journal.
  WebBool get() { return 0x81; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<WebBool*> {
  WebBool v = 0;
  WebBool* get() { return &v; }
  std::wstring Out() { return std::to_wstring(v); }
};
template <>
struct Arg<std::int32_t> {
  std::int32_t get() { return -12345; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<std::int32_t*> {
  std::int32_t v = 0;
  std::int32_t* get() { return &v; }
  std::wstring Out() { return std::to_wstring(v); }
};
template <>
struct Arg<std::uint32_t> {
  // Above the signed maximum: read as a signed number it would arrive as -294967296.
  std::uint32_t get() { return 4000000000u; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<std::uint32_t*> {
  std::uint32_t v = 0;
  std::uint32_t* get() { return &v; }
  std::wstring Out() { return std::to_wstring(v); }
};
template <>
struct Arg<std::int64_t*> {
  std::int64_t v = 0;
  std::int64_t* get() { return &v; }
  std::wstring Out() { return std::to_wstring(v); }
};
template <>
struct Arg<double> {
  // In 32-bit stdcall a double takes eight bytes of stack, so a wrong parameter width also shifts
  // what follows it.
  double get() { return 6.5; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<double*> {
  double v = 0;
  double* get() { return &v; }
  std::wstring Out() { return std::to_wstring(v); }
};
template <>
struct Arg<void**> {
  void* v = nullptr;
  void** get() { return &v; }
  // Only null or not null is compared, since the two calls may hand out different addresses.
  std::wstring Out() { return v ? L"object" : L"null"; }
};
template <>
struct Arg<const void*> {
  const char bytes[4] = "abc";
  const void* get() { return bytes; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<void*> {
  char buf[8] = {};
  void* get() { return buf; }
  // Just the first byte is compared; a buffer the callee left untouched reads as '0' instead of
  // putting a zero character into the text.
  std::wstring Out() { return std::wstring(1, wchar_t(buf[0] ? buf[0] : '0')); }
};
template <>
struct Arg<TURLParts*> {
  // The record starts zeroed so that the destructor can free its strings even when the call failed
  // and filled in nothing.
  TURLParts parts{};
  TURLParts* get() { return &parts; }
  std::wstring Out() { return web::TextOf(parts.Host) + L":" + std::to_wstring(parts.Port); }
  ~Arg() { web::FreeURLParts(&parts); }
};
template <>
struct Arg<const TURLParts*> {
  web::Bstr host{L"host"};
  // The record borrows its string from host, which must be declared first. There is no destructor
  // freeing the record, because host already frees that string.
  TURLParts parts{nullptr, host.get()};
  const TURLParts* get() { return &parts; }
  std::wstring Out() { return L""; }
};
template <>
struct Arg<TWebMethod> {
  // The callback gets the address of this counter, so the Arg must stay in place from get() until
  // Out(). The count shows that code and data pointer arrived as a pair.
  int calls = 0;
  static void STDMETHODCALLTYPE Bump(void* data) { ++*static_cast<int*>(data); }
  TWebMethod get() { return {&Bump, &calls}; }
  std::wstring Out() { return std::to_wstring(calls); }
};
template <>
struct Arg<const TWebVarRec*> {
  TWebVarRec rec{};
  const TWebVarRec* get() {
    rec.VType = vtWideChar;
    rec.VWideChar = L'x';
    return &rec;
  }
  std::wstring Out() { return L""; }
};
// Interface inputs pass nullptr; interface outputs must answer their own GUID.
template <typename I>
struct Arg<I*> {
  // This pattern would also fit BSTR, itself a pointer, but the full specialisations above take
  // precedence.
  I* get() { return nullptr; }
  std::wstring Out() { return L""; }
};
template <typename I>
struct Arg<I**> {
  I* p = nullptr;
  I** get() { return &p; }
  std::wstring Out() {
    if (!p) return L"null";
    IUnknown* same = nullptr;
    // A successful query adds a reference, which is released at once; the one the callee handed
    // out stays in p for the destructor.
    if (FAILED(p->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&same)))) return L"wrong";
    same->Release();
    return L"iface";
  }
  ~Arg() {
    if (p) p->Release();
  }
};

// Owns the loaded module. Objects made by the probe run code inside it, so they must be released
// before this object is destroyed.
class Probe {
 public:
  Probe() {
    module_ = LoadLibraryW(L"web_abi_probe.dll");
    // An early return leaves both function pointers null, which loaded() reports.
    if (!module_) return;
    create_ = reinterpret_cast<CreateWebProbeFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "CreateWebProbe")));
    journal_ = reinterpret_cast<ProbeJournalFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ProbeJournal")));
  }
  ~Probe() {
    if (module_) FreeLibrary(module_);
  }
  // Make and Journal call through these pointers without a check, so this must have returned true
  // first.
  bool loaded() const { return create_ && journal_; }
  // The caller owns the one reference that comes back; the tests hand it to Released.
  IUnknown* Make(ProbeKind kind) {
    IUnknown* u = nullptr;
    create_(int(kind), &u);
    return u;
  }
  // The journal covers the last operation only, so it must be read before the next one is called.
  // The text is copied before the string is freed.
  std::wstring Journal() {
    BSTR j = journal_();
    std::wstring text = web::TextOf(j);
    SysFreeString(j);
    return text;
  }

 private:
  HMODULE module_ = nullptr;
  CreateWebProbeFn create_ = nullptr;
  ProbeJournalFn journal_ = nullptr;
};

struct Outcome {
  HRESULT hr;
  std::wstring journal;  // slot and arguments as the probe saw them
  std::wstring outputs;  // what came back
};

// Makes one call of an operation, with an Arg for each parameter type deduced from the member
// pointer. The raw flag chooses between the vtable slot and the C++ call; the inputs are the same
// either way, so the two outcomes can be compared.
template <typename I, typename... A>
Outcome Run(Probe& probe, I* obj, int slot, HRESULT (STDMETHODCALLTYPE I::*pmf)(A...), bool raw) {
  // The tuple keeps the arguments alive past the call, for outputs are written into it. It is
  // fresh for each run, so no result of the first call reaches the second.
  std::tuple<Arg<A>...> args;
  HRESULT hr = std::apply(
      [&](auto&... a) {
        if (!raw) return (obj->*pmf)(a.get()...);
        using Fn = HRESULT(STDMETHODCALLTYPE*)(I*, A...);
        // A COM object begins with the pointer to its vtable, an array of function pointers. The
        // object itself is passed as the explicit first argument, as the C++ call does implicitly.
        void** vtable = *reinterpret_cast<void***>(obj);
        return reinterpret_cast<Fn>(vtable[slot])(obj, a.get()...);
      },
      args);
  // Outputs are gathered before the journal is read, and for interface outputs this calls
  // QueryInterface and Release. Those two must therefore leave the probe's journal alone.
  std::wstring outputs;
  std::apply([&](auto&... a) { ((outputs += a.Out() + L";"), ...); }, args);
  return {hr, probe.Journal(), outputs};
}

// Checks one operation: its declared slot, and that a raw call of that slot and the C++ call
// reach the same operation with the same arguments and bring back the same results.
template <typename I, typename... A>
void Check(Probe& probe, IUnknown* unknown, int slot, HRESULT (STDMETHODCALLTYPE I::*pmf)(A...)) {
  // Names the slot in any failure below, since dozens of operations share these checks.
  SCOPED_TRACE("slot " + std::to_string(slot));
  EXPECT_EQ(testing_support::VtableSlot(pmf), slot);
  I* obj = nullptr;
  // A fatal failure here leaves Check only; the calling test goes on with its next slot.
  ASSERT_EQ(unknown->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&obj)), S_OK);
  Outcome viaCpp = Run(probe, obj, slot, pmf, false);
  Outcome viaSlot = Run(probe, obj, slot, pmf, true);
  obj->Release();
  EXPECT_EQ(viaCpp.hr, S_OK);
  EXPECT_EQ(viaSlot.hr, S_OK);
  // The probe's own slot number is the text before the first bar. Comparing it catches a probe and
  // a declaration that agree with each other but not with the contract.
  EXPECT_EQ(viaSlot.journal.substr(0, viaSlot.journal.find(L'|')), std::to_wstring(slot));
  EXPECT_EQ(viaSlot.journal, viaCpp.journal);
  EXPECT_EQ(viaSlot.outputs, viaCpp.outputs);
}

// Releases the probe object at the end of the test body, which is before the fixture unloads the
// module. A copy would release the same reference twice, so none may be made.
struct Released {
  IUnknown* p;
  ~Released() {
    if (p) p->Release();
  }
};

class WebNativeCallAbi : public ::testing::Test {
 protected:
  // When this fails, the framework skips the test body, so no test calls through a null function
  // pointer.
  void SetUp() override { ASSERT_TRUE(probe.loaded()) << "web_abi_probe.dll"; }
  Probe probe;
};

}  // namespace

TEST_F(WebNativeCallAbi, EverySlotOfThePostDataAndStringMapAgrees) {
  Released body{probe.Make(ProbeKind::PostData)};
  using P = IWebPostData;
  // Slots 0 to 2 are the three methods of IUnknown and slot 3 is the one IWebBase adds, so the
  // interface's own operations begin at 4.
  Check(probe, body.p, 3, &IWebBase::Implementor);
  Check(probe, body.p, 4, &P::GetSize);
  Check(probe, body.p, 5, &P::GetS);
  Check(probe, body.p, 6, &P::GetB);
  Check(probe, body.p, 7, &P::GetD);
  Check(probe, body.p, 8, &P::GetI);
  Check(probe, body.p, 9, &P::GetDT);
  Check(probe, body.p, 10, &P::GetJSON);
  Check(probe, body.p, 11, &P::SetS);
  Check(probe, body.p, 12, &P::SetB);
  Check(probe, body.p, 13, &P::SetD);
  Check(probe, body.p, 14, &P::SetI);
  Check(probe, body.p, 15, &P::SetDT);
  Check(probe, body.p, 16, &P::SetJSON);
  Check(probe, body.p, 17, &P::Clear);
  Check(probe, body.p, 18, &P::SetBytes);
  Check(probe, body.p, 19, &P::SetBytesFromFile);
  Check(probe, body.p, 20, &P::GetBytes);
  Check(probe, body.p, 21, &P::SaveBtyesToFile);

  // The session object is queried for IWebStringMap here, the interface whose operations fill
  // slots 4 to 10.
  Released session{probe.Make(ProbeKind::Session)};
  using M = IWebStringMap;
  Check(probe, session.p, 3, &IWebBase::Implementor);
  Check(probe, session.p, 4, &M::GetLength);
  Check(probe, session.p, 5, &M::GetEnumerate);
  Check(probe, session.p, 6, &M::GetKey);
  Check(probe, session.p, 7, &M::GetValue);
  Check(probe, session.p, 8, &M::Find);
  Check(probe, session.p, 9, &M::Append);
  Check(probe, session.p, 10, &M::Clear);
}

TEST_F(WebNativeCallAbi, EverySlotOfTheContextAgrees) {
  // The numbers follow declaration order without gaps. Inserting or moving a method in the
  // interface shifts the later slots and breaks modules already built against it.
  Released context{probe.Make(ProbeKind::Context)};
  using C = IWebContext;
  Check(probe, context.p, 3, &IWebBase::Implementor);
  Check(probe, context.p, 4, &C::GetFrameID);
  Check(probe, context.p, 5, &C::GetRootPath);
  Check(probe, context.p, 6, &C::GetSession);
  Check(probe, context.p, 7, &C::GetCommonSession);
  Check(probe, context.p, 8, &C::GetWindowHandle);
  Check(probe, context.p, 9, &C::Invoke);
  Check(probe, context.p, 10, &C::CrackUrl);
  Check(probe, context.p, 11, &C::URLEncode);
  Check(probe, context.p, 12, &C::URLDecode);
  Check(probe, context.p, 13, &C::Eval);
  Check(probe, context.p, 14, &C::Call);
  Check(probe, context.p, 15, &C::ProcessMessage);
  Check(probe, context.p, 16, &C::OpenWindow);
  Check(probe, context.p, 17, &C::OpenModalWindow);
  Check(probe, context.p, 18, &C::OpenFileDialog);
  Check(probe, context.p, 19, &C::OpenMultiFileDialog);
  Check(probe, context.p, 20, &C::SaveFileDialog);
  Check(probe, context.p, 21, &C::OpenFolderDialog);
}

TEST_F(WebNativeCallAbi, EverySlotOfTheRequestAndResponseAgrees) {
  // Properties are plain get and set methods with slots of their own, so a getter and its setter
  // can lie far apart: GetUrl is 4 and SetUrl is 15.
  Released request{probe.Make(ProbeKind::Request)};
  using Q = IWebRequest;
  Check(probe, request.p, 3, &IWebBase::Implementor);
  Check(probe, request.p, 4, &Q::GetUrl);
  Check(probe, request.p, 5, &Q::GetURLParts);
  Check(probe, request.p, 6, &Q::GetContentType);
  Check(probe, request.p, 7, &Q::GetParam);
  Check(probe, request.p, 8, &Q::GetParamStr);
  Check(probe, request.p, 9, &Q::GetParamMap);
  Check(probe, request.p, 10, &Q::GetMethod);
  Check(probe, request.p, 11, &Q::GetSubPath);
  Check(probe, request.p, 12, &Q::GetBody);
  Check(probe, request.p, 13, &Q::GetHeader);
  Check(probe, request.p, 14, &Q::GetHeaderMap);
  Check(probe, request.p, 15, &Q::SetUrl);
  Check(probe, request.p, 16, &Q::SetURLParts);
  Check(probe, request.p, 17, &Q::SetParamStr);
  Check(probe, request.p, 18, &Q::SetMethod);
  Check(probe, request.p, 19, &Q::SetSubPath);
  Check(probe, request.p, 20, &Q::RelativeUrl);
  Check(probe, request.p, 21, &Q::New);
  Check(probe, request.p, 22, &Q::Request);
  Check(probe, request.p, 23, &Q::RequestUrl);
  Check(probe, request.p, 24, &Q::IsValid);

  Released response{probe.Make(ProbeKind::Response)};
  using R = IWebResponse;
  Check(probe, response.p, 3, &IWebBase::Implementor);
  Check(probe, response.p, 4, &R::GetRedirectUrl);
  Check(probe, response.p, 5, &R::GetStatus);
  Check(probe, response.p, 6, &R::GetStatusText);
  Check(probe, response.p, 7, &R::GetMimeType);
  Check(probe, response.p, 8, &R::GetHeader);
  Check(probe, response.p, 9, &R::GetHeaderMap);
  Check(probe, response.p, 10, &R::GetBody);
  Check(probe, response.p, 11, &R::SetRedirectUrl);
  Check(probe, response.p, 12, &R::SetStatus);
  Check(probe, response.p, 13, &R::SetStatusText);
  Check(probe, response.p, 14, &R::SetMimeType);
  Check(probe, response.p, 15, &R::Assign);
  Check(probe, response.p, 16, &R::IsOK);
  Check(probe, response.p, 17, &R::OK);
  Check(probe, response.p, 18, &R::Error);
  Check(probe, response.p, 19, &R::BadRequest);
  Check(probe, response.p, 20, &R::RedirectTo);
  Check(probe, response.p, 21, &R::Update);
  Check(probe, response.p, 22, &R::UpdateFmt);

  Released callback{probe.Make(ProbeKind::DialogCallback)};
  // These last two interfaces do not have Implementor, so their single operation sits directly
  // after IUnknown, at slot 3.
  Check(probe, callback.p, 3, &IWebRunFileDialogCallback::OnFileDialogDismissed);
  Released script{probe.Make(ProbeKind::Script)};
  Check(probe, script.p, 3, &IWebScript::GetText);
}

// The values themselves survive the boundary: 64-bit and floating-point results, one-byte
// Booleans that are neither 0 nor 1, texts (the callee freed the text the variable held),
// inputs of each width.
TEST_F(WebNativeCallAbi, ValuesOfEveryWidthCrossIntact) {
  Released context{probe.Make(ProbeKind::Context)};
  Released body{probe.Make(ProbeKind::PostData)};
  IWebContext* c = nullptr;
  IWebPostData* b = nullptr;
  ASSERT_EQ(context.p->QueryInterface(__uuidof(IWebContext), reinterpret_cast<void**>(&c)), S_OK);
  ASSERT_EQ(body.p->QueryInterface(__uuidof(IWebPostData), reinterpret_cast<void**>(&b)), S_OK);

  std::int64_t frame = 0;
  EXPECT_EQ(c->GetFrameID(&frame), S_OK);
  // The low byte 04 is the slot number. The upper half differs from the lower, so a result cut to
  // 32 bits or with swapped halves fails.
  EXPECT_EQ(frame, 0x1122334455667704LL);
  double d = 0;
  EXPECT_EQ(b->GetD(&d), S_OK);
  EXPECT_EQ(d, 7.25);
  WebBool flag = 0;
  EXPECT_EQ(b->GetB(&flag), S_OK);
  EXPECT_EQ(flag, 0xF0);
  // The variable starts with a text to show that an out-string may be passed while it still holds
  // one.
  web::Bstr text(L"held before");
  EXPECT_EQ(b->GetS(text.put()), S_OK);
  EXPECT_EQ(text.str(), L"s5");
  std::uint32_t size = 0;
  EXPECT_EQ(b->GetSize(&size), S_OK);
  // The top bit is set, so the value holds only if it is treated as unsigned.
  EXPECT_EQ(size, 0xC0000004u);

  EXPECT_EQ(b->SetD(-0.1), S_OK);
  // 13 is the slot of SetD. Seventeen significant digits identify a double exactly, so this text
  // shows that no precision was lost on the way.
  EXPECT_EQ(probe.Journal(), L"13|-0.10000000000000001");
  EXPECT_EQ(b->SetB(0x80), S_OK);
  EXPECT_EQ(probe.Journal(), L"12|b128");
  // The explicit length 6 counts two Chinese characters, a space, "a", the zero character and "b";
  // without it the text would stop at the zero.
  const std::wstring chinese(L"\x4E2D\x6587 a\0b", 6);  // a NUL inside: the length prefix counts
  web::Bstr in(chinese);
  EXPECT_EQ(b->SetS(in.get()), S_OK);
  EXPECT_EQ(probe.Journal(), L"11|" + chinese);
  web::Bstr url(L"https://x");
  EXPECT_EQ(c->OpenWindow(url.get(), -1, 600, 0xFFFFFFFFu), S_OK);
  // -1 and 0xFFFFFFFF have the same 32 bits. The u prefix shows that the probe received the last
  // argument as unsigned.
  EXPECT_EQ(probe.Journal(), L"16|https://x|-1|600|u4294967295");
  b->Release();
  c->Release();
}

TEST(WebNativeCallContract, Guids) {
  // A GUID in this form takes 38 characters and a terminator, so 64 is ample.
  auto text = [](const GUID& g) {
    wchar_t buf[64] = {};
    StringFromGUID2(g, buf, 64);
    return std::wstring(buf);
  };
  // QueryInterface finds an interface by its GUID alone, so a changed digit makes separately built
  // modules refuse each other's objects.
  EXPECT_EQ(text(__uuidof(IWebBase)), L"{2891159D-4C15-4019-AF70-6BE0CD0887B0}");
  EXPECT_EQ(text(__uuidof(IWebPostData)), L"{8B64B054-F1A8-4EF9-9137-8503A507A423}");
  EXPECT_EQ(text(__uuidof(IWebStringMap)), L"{12F8C908-99CC-4236-B9C5-1A59B4CE29F3}");
  EXPECT_EQ(text(__uuidof(IWebSession)), L"{005D3727-5E4F-41BA-8F48-A2D56390C660}");
  EXPECT_EQ(text(__uuidof(IWebContext)), L"{DB718499-4F7F-4F98-AAA1-A7505788EFAF}");
  EXPECT_EQ(text(__uuidof(IWebRequest)), L"{63E1F81A-D586-4394-B55B-3DE7924CB3A8}");
  EXPECT_EQ(text(__uuidof(IWebResponse)), L"{6FD9B2D4-BE06-456B-AC45-1865D78904C2}");
  EXPECT_EQ(text(__uuidof(IWebRunFileDialogCallback)), L"{49095A80-6ADA-45F0-874D-1DC805B2A232}");
  EXPECT_EQ(text(__uuidof(IWebScript)), L"{F85FEC5F-3630-4637-8CD7-2C75F465EEF5}");
}

// Byte offsets of the records as another (32-bit) module writes them.
TEST(WebNativeCallContract, RecordLayoutsOfThe32BitInterface) {
  unsigned char bytes[32] = {};
  // Port lies at offset 8, behind two 4-byte pointers. The low byte comes first, so 0x34 0x12
  // reads as 0x1234.
  bytes[8] = 0x34;
  bytes[9] = 0x12;
  TURLParts parts;
  std::memcpy(&parts, bytes, 32);
  EXPECT_EQ(parts.Port, 0x1234);
  // The value occupies the first four bytes and the type tag follows at offset 4; 16 is vtInt64.
  unsigned char rec[8] = {0x78, 0x56, 0x34, 0x12, 16, 0, 0, 0};
  TWebVarRec v;
  std::memcpy(&v, rec, 8);
  EXPECT_EQ(v.VType, vtInt64);
  // VInt64 is a pointer to the number, not the number itself. Its made-up address is only compared
  // and must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.VInt64), 0x12345678u);
}

TEST(WebNativeCallContract, ErrorChannelCarriesTheMessage) {
  // ReportError keeps the message aside and returns the code to hand back, so an operation can do
  // both in one return statement.
  EXPECT_EQ(web::ReportError(L"request is invalid!"), WEB_E_FAILED);
  EXPECT_EQ(web::TakeErrorText(WEB_E_FAILED), L"request is invalid!");
  // Taken once: a later failure without a message gets the code's text.
  EXPECT_EQ(web::TakeErrorText(E_POINTER), L"error 0x80004003");
}
