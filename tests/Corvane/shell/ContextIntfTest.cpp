// The context interfaces' binary shape: each operation sits in its fixed vtable slot, and the
// two index checks raise their errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Win/Ansi.h"
#include "shell/CorvaneContext.h"

using namespace corvane;
using namespace shell;

namespace {

// Calls vtable slot `index` of an interface pointer as a stdcall method.
template <typename R, typename... Args>
R Slot(void* object, int index, Args... args) {
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<R(__stdcall*)(void*, Args...)>(vtable[index])(object, args...);
}

std::string S(const char* p) { return p ? p : "<null>"; }

}  // namespace

TEST(ContextInterfaces, ControlParamsOperationsSitInTheirSlots) {
  auto bag = TControlParamsInf::Create();
  IControlParamsInf* i = bag.get();
  EXPECT_EQ(Slot<void*>(i, 3), static_cast<void*>(bag.get()));
  EXPECT_EQ(Slot<int>(i, 5, "Text", "x"), 1);
  EXPECT_EQ(Slot<int>(i, 6, "Int", 42), 1);
  EXPECT_EQ(Slot<int>(i, 7, "Float", 1.5), 1);
  EXPECT_EQ(Slot<int>(i, 8, "Bool", DBool(1)), 1);
  EXPECT_EQ(S(Slot<const char*>(i, 9, "Bool")), "-1");
  EXPECT_EQ(Slot<int>(i, 10, "Int", 0), 42);
  EXPECT_EQ(Slot<double>(i, 11, "Float", 0.0), 1.5);
  EXPECT_EQ(Slot<DBool>(i, 12, "Bool", DBool(0)), 1);
  EXPECT_EQ(Slot<DBool>(i, 12, "Text", DBool(1)), 1);  // unreadable: the default
  EXPECT_EQ(S(Slot<const char*>(i, 13)), "Text,Int,Float,Bool");
  EXPECT_EQ(Slot<int>(i, 14), 4);
  EXPECT_EQ(S(Slot<const char*>(i, 15, 0)), "Bool");  // the bag's own order
  Slot<void>(i, 4);
  EXPECT_EQ(Slot<int>(i, 14), 0);
  EXPECT_EQ(S(Slot<const char*>(i, 13)), "");
}

TEST(ContextInterfaces, JsCallerOperationsSitInTheirSlots) {
  auto call = TJsCallerInf::Create();
  call->SetCall(7, reinterpret_cast<HWND>(0x1234), "app.Open", "{\"FunName\":\"app.Open\"}");
  IJsCallerInf* i = call.get();
  EXPECT_EQ(Slot<void*>(i, 3), static_cast<void*>(call.get()));
  EXPECT_EQ(Slot<int>(i, 5, 4, "text"), 1);
  EXPECT_EQ(Slot<int>(i, 6, 0, -5), 1);
  EXPECT_EQ(Slot<int>(i, 7, 3, 2.5), 1);
  EXPECT_EQ(Slot<int>(i, 8, 1, DBool(1)), 1);
  EXPECT_EQ(Slot<int>(i, 9), 7);
  EXPECT_EQ(Slot<HWND>(i, 10), reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(S(Slot<const char*>(i, 11)), "app.Open");
  EXPECT_EQ(S(Slot<const char*>(i, 12)), "{\"FunName\":\"app.Open\"}");
  EXPECT_EQ(Slot<int>(i, 13), 4);
  EXPECT_EQ(S(Slot<const char*>(i, 14, 3)), "-1");
  EXPECT_EQ(Slot<int>(i, 15, 2), 3);
  EXPECT_EQ(Slot<int>(i, 16, 1, 0), -5);
  EXPECT_EQ(Slot<int>(i, 16, 0, 9), 9);
  EXPECT_EQ(Slot<double>(i, 17, 2, 0.0), 2.5);
  EXPECT_EQ(Slot<DBool>(i, 18, 3, DBool(0)), 1);
  EXPECT_EQ(S(Slot<const char*>(i, 20)), "");
  EXPECT_EQ(Slot<int>(i, 19, "result"), 1);
  EXPECT_EQ(S(Slot<const char*>(i, 20)), "result");
  Slot<void>(i, 4);  // arguments only
  EXPECT_EQ(Slot<int>(i, 13), 0);
  EXPECT_EQ(Slot<int>(i, 9), 7);
  EXPECT_EQ(S(Slot<const char*>(i, 20)), "result");
}

TEST(ContextInterfaces, AppContextSlotsAndReferences) {
  auto context = TAppcontext::Create();
  context->SetCaller(3, reinterpret_cast<HWND>(0x77));
  IAppContext* i = context.get();
  EXPECT_EQ(Slot<void*>(i, 3), static_cast<void*>(context.get()));
  EXPECT_EQ(Slot<int>(i, 4), 3);
  EXPECT_EQ(Slot<HWND>(i, 5), reinterpret_cast<HWND>(0x77));
  IControlParamsInf* params = nullptr;
  Slot<void>(i, 6, &params);
  ASSERT_EQ(params, &context->FControlParamsInf());
  IJsCallerInf* caller = nullptr;
  Slot<void>(i, 7, &caller);
  ASSERT_EQ(caller, &context->FJsCallerInf());
  // Each out reference is the caller's own.
  EXPECT_EQ(params->AddRef(), 3u);
  EXPECT_EQ(params->Release(), 2u);
  params->Release();
  caller->Release();

  EXPECT_TRUE(IsEqualGUID(__uuidof(IAppContext), IID_IAppContext));
  void* out = nullptr;
  EXPECT_EQ(i->QueryInterface(IID_IAppContext, &out), S_OK);
  EXPECT_EQ(out, i);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(i->QueryInterface(IID_IJsCallerInf, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ContextInterfaces, IndexOutsideTheListRaisesItsError) {
  auto bag = TControlParamsInf::Create();
  bag->SetParamValue("Width", "1");
  try {
    bag->GetKey(1);
    ADD_FAILURE() << "no error";
  } catch (const EContextIndexError& e) {
    EXPECT_EQ(std::string(e.what()), win::WideToAnsi(L"TCallerParamInf.GetKey 下标越界1/1"));
  }
  EXPECT_THROW(bag->GetKey(-1), EContextIndexError);

  auto call = TJsCallerInf::Create();
  call->AddParamsText(4, "a");
  for (int idx : {1, -1}) {
    try {
      call->GetFunParamValue(idx);
      ADD_FAILURE() << "no error";
    } catch (const EContextIndexError& e) {
      EXPECT_EQ(std::string(e.what()),
                win::WideToAnsi(L"TJsCallerInf 下标越界" + std::to_wstring(idx) + L"/1"));
    }
  }
  EXPECT_THROW(call->GetFunParamType(1), EContextIndexError);
  EXPECT_THROW(call->GetFunParamAsInteger(1, 0), EContextIndexError);
  EXPECT_THROW(call->GetFunParamAsFloat(1, 0), EContextIndexError);
  EXPECT_THROW(call->GetFunParamAsBoolean(1, 0), EContextIndexError);
}
