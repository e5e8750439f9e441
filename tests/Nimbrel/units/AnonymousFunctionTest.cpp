/*
 * Checks the bridge between native callback objects and script-style calls made through IDispatch.
 * The recording callback is wrapped as a dispatch object, then reached either by CallJsFunction or
 * by a direct Invoke on the wrapper. Invoke leaves the call count, the high index and the
 * converted arguments in public fields, which the tests read back through their own pointer to the
 * same object. The last test covers lifetime: the wrapper has to hold a reference to its callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OsTools/AnonymousFunction.h"
#include "Win/Ansi.h"

namespace {

using Microsoft::WRL::ComPtr;
using nimbrel::ostools::OleVariant;

// Records each call's arguments as (type, text) and answers with a fixed text.
class RecordingFunction final : public nimbrel::ostools::TAnonymousFunction {
 public:
  explicit RecordingFunction(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~RecordingFunction() override {
    if (destroyed_) *destroyed_ = true;
  }
  void STDMETHODCALLTYPE Invoke(VARIANT* args, LONG highIndex, VARIANT* result) override {
    ++calls;
    // The high index is the position of the last argument, not a count: three arguments give 2 and
    // an empty list gives -1.
    this->highIndex = highIndex;
    seen.clear();
    // The bound is inclusive, so a high index of 2 reads args[0] to args[2], and -1 skips the loop
    // and leaves the list empty.
    for (LONG i = 0; i <= highIndex; ++i) {
      seen.emplace_back(args[i].vt, nimbrel::ostools::OleVariant(args[i]).ToText());
    }
    nimbrel::ostools::OleVariant(L"answer").MoveTo(result);
  }

  int calls = 0;
  // Starts at -2 because -1 is a real answer, stored by a call without arguments.
  LONG highIndex = -2;
  std::vector<std::pair<VARTYPE, std::wstring>> seen;

 private:
  // Points to a flag of the test, which has to outlive this object because the destructor writes
  // to it. Null means that nobody wants to know.
  bool* destroyed_;
};

TEST(AnonymousFunction, CallJsFunctionReachesTheCallbackThroughIDispatchInvoke) {
  auto callback = win::MakeComObject<RecordingFunction>();
  // The pointer returned by the wrapping call is a temporary that ends with this statement, so the
  // variant needs a reference of its own to keep the adapter.
  const nimbrel::ostools::OleVariant function(
      nimbrel::ostools::WrapFunctionAsDispatch(callback.Get()).Get());
  // The text makes a round trip from wide to ANSI and back, so the code page in use must be able
  // to hold both Chinese characters.
  const std::string ansi = win::WideToAnsi(L"\x4E2D\x6587 text");

  nimbrel::ostools::OleVariant result;
  nimbrel::ostools::CallJsFunction(function.get(),
                                   {nimbrel::ostools::OleVariant(std::string_view(ansi)),
                                    nimbrel::ostools::OleVariant(42), true},
                                   result);
  ASSERT_EQ(callback->calls, 1);
  EXPECT_EQ(callback->highIndex, 2);
  // The callback sees the arguments in the order of the call, although DISPPARAMS holds them last
  // to first. True reads as -1, the value of VARIANT_TRUE.
  const std::vector<std::pair<VARTYPE, std::wstring>> expected = {
      {VT_BSTR, L"\x4E2D\x6587 text"}, {VT_I4, L"42"}, {VT_BOOL, L"-1"}};
  EXPECT_EQ(callback->seen, expected);
  EXPECT_EQ(result.type(), VT_BSTR);
  EXPECT_EQ(result.ToText(), L"answer");

  // An object that gives a dispatch interface is called too; no arguments gives high index -1.
  nimbrel::ostools::OleVariant unknown;
  // QueryInterface fills the union with a counted reference, and the type tag set here tells
  // readers of the variant which union field that is.
  unknown.get().vt = VT_UNKNOWN;
  ASSERT_EQ(function.get().pdispVal->QueryInterface(
                IID_IUnknown, reinterpret_cast<void**>(&unknown.get().punkVal)),
            S_OK);
  // The result still holds the first call's answer, so the count of 2 below is what proves that
  // this call arrived.
  nimbrel::ostools::CallJsFunction(unknown.get(), {}, result);
  EXPECT_EQ(callback->calls, 2);
  EXPECT_EQ(callback->highIndex, -1);
  EXPECT_EQ(result.ToText(), L"answer");
}

TEST(AnonymousFunction, CallJsFunctionWithoutAFunctionClearsTheResult) {
  nimbrel::ostools::OleVariant nullValue;
  nullValue.get().vt = VT_NULL;
  const nimbrel::ostools::OleVariant notCallable[] = {nimbrel::ostools::OleVariant(), nullValue,
                                                      nimbrel::ostools::OleVariant(7),
                                                      nimbrel::ostools::OleVariant(L"f")};
  for (const nimbrel::ostools::OleVariant& function : notCallable) {
    // Starts with a text so that VT_EMPTY afterwards can only mean that the call cleared it.
    nimbrel::ostools::OleVariant result(L"old");
    nimbrel::ostools::CallJsFunction(function.get(), {nimbrel::ostools::OleVariant(1)}, result);
    EXPECT_EQ(result.type(), VT_EMPTY) << function.type();
  }
}

TEST(AnonymousFunction, AdapterAnswersOnlyTheDefaultMember) {
  auto callback = win::MakeComObject<RecordingFunction>();
  ComPtr<IDispatch> dispatch = nimbrel::ostools::WrapFunctionAsDispatch(callback.Get());
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Call");
  // Names are not resolved, so a caller has to know member number 0 beforehand.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
  UINT count = 0;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(callback->calls, 0);
  // Member 0 without a result location still calls the callback.
  EXPECT_EQ(dispatch->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(callback->calls, 1);
}

TEST(AnonymousFunction, AdapterKeepsItsCallbackAlive) {
  bool destroyed = false;
  ComPtr<IDispatch> dispatch;
  {
    auto callback = win::MakeComObject<RecordingFunction>(&destroyed);
    dispatch = nimbrel::ostools::WrapFunctionAsDispatch(callback.Get());
  }
  EXPECT_FALSE(destroyed);
  // The block above dropped the test's own pointer, so this releases the adapter and with it the
  // last reference to the callback; the flag is set before Reset returns.
  dispatch.Reset();
  EXPECT_TRUE(destroyed);
}

}  // namespace
