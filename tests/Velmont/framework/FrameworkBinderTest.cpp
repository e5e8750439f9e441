// The binder of the framework library: finding and resolving it, its wrappers against the real
// Corvane.dll, the packers, caller descriptions and the messages to frame windows.
#include <gtest/gtest.h>

#include <thread>

#include "Velmont/support/VelmontFixture.h"
#include "Win/Ansi.h"
#include "framework/CallerParam.h"
#include "framework/Corvane.h"
#include "framework/FrameWindows.h"
#include "framework/FrameworkLibrary.h"
#include "framework/ParamPacking.h"
#include "support/TestSupport.h"

namespace {

using namespace velmont::framework;

std::string Ansi(const wchar_t* text) { return win::WideToAnsi(text); }

TEST(FrameworkBinder, LibraryIsSearchedInItsFourPlacesAndMissingOnesAreNamed) {
  testing_support::ScratchDir dir;
  const auto candidates = FrameworkLibraryCandidates(dir.path());
  ASSERT_EQ(candidates.size(), 4u);
  EXPECT_EQ(candidates[0], dir.path() + L"Corvane.dll");
  EXPECT_EQ(candidates[3], L"C:\\Tamberk\\CefLib\\Corvane.dll");
  // The scratch folder is empty, but the fixed folder on C: is among the candidates, so this holds
  // only while no library lies there either.
  EXPECT_FALSE(FindFrameworkLibrary(dir.path()));

  const std::wstring missing = dir.path() + L"CefLib\\Corvane.dll";
  try {
    LoadFrameworkProc(missing, "WriteLog");
    // Reached only when the load returned normally; without it a missing exception would pass
    // unnoticed.
    FAIL() << "no exception";
  } catch (const EFrameworkLoad& e) {
    EXPECT_EQ(e.what(), win::WideToAnsi(missing + L"未找到！"));
  }
  // The test program's folder holds the real library; an export it lacks is named.
  ASSERT_TRUE(FindFrameworkLibrary(testing_support::ExeDir()));
  // The assertion above ends the test when nothing was found, so the optional holds a path here.
  const std::wstring real = *FindFrameworkLibrary(testing_support::ExeDir());
  try {
    LoadFrameworkProc(real, "NoSuchExport");
    FAIL() << "no exception";
  } catch (const EFrameworkLoad& e) {
    EXPECT_EQ(e.what(), win::WideToAnsi(real + L"的函数NoSuchExport未找到！"));
  }
  // The same library with an export it does have resolves, so the failure above came from the name
  // and not from loading the file.
  EXPECT_NE(LoadFrameworkProc(real, "WriteLog"), nullptr);
}

TEST(FrameworkBinder, ConfigurationAndContextsThroughTheExports) {
  TCorvane& corvane = Corvane();
  EXPECT_TRUE(corvane.SetControlParams("VelmontBinderTest", "Sec", "Key", "value-1"));
  EXPECT_EQ(corvane.GetControlParams("VelmontBinderTest", "Sec", "Key", "def"), "value-1");
  // A key missing from an existing configuration gives the default, unlike the missing
  // configuration below.
  EXPECT_EQ(corvane.GetControlParams("VelmontBinderTest", "Sec", "Other", "def"), "def");
  // A configuration that does not exist answers "" even with a default.
  EXPECT_EQ(corvane.GetControlParams("NoSuchConfiguration", "Sec", "Key", "def"), "");

  // Only the address of this local matters, as a recognisable context pointer. It has to be
  // unregistered before the test returns, or the name would keep pointing at a dead stack
  // variable.
  int marker = 0;
  EXPECT_TRUE(corvane.AppContext().RegContext("VelmontBinderTest", &marker));
  // A name already taken is refused, and the refused call leaves the first pointer in place, as
  // the next check shows.
  EXPECT_FALSE(corvane.AppContext().RegContext("VelmontBinderTest", nullptr));
  EXPECT_EQ(corvane.AppContext().GetContext("VelmontBinderTest"), &marker);
  EXPECT_TRUE(corvane.AppContext().UnRegContext("VelmontBinderTest", nullptr));
  EXPECT_EQ(corvane.AppContext().GetContext("VelmontBinderTest"), nullptr);

  auto context = corvane.GetAppContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->CallerNO(), 0);
  EXPECT_EQ(context->WebID(), nullptr);
}

TEST(FrameworkBinder, PackingTypedArgumentsIntoACallObject) {
  auto context = Corvane().GetAppContext();
  auto caller = JsCallerOf(*context.Get());
  text::TaggedValue currency;
  currency.kind = text::TaggedKind::Currency;
  // Currency is carried as an integer scaled by 10000, so 25000 / 10000 = 2.5.
  currency.integer = 25000;  // 2.5
  PackParamsToJsCaller(*caller.Get(), {Arg(7), Arg(std::int64_t(1) << 40), Arg(true), Arg(1.5),
                                       currency, Arg(L"中文"), NullArg()});
  // The expected type code and text of each packed argument, in order. Both integer widths share
  // code 0, with 1 << 40 written out in full; true becomes "-1" under code 1; the double and the
  // currency share code 3. Null travels under the text code 4 as "null", so the receiver cannot
  // tell it from that string.
  const struct {
    int type;
    std::string value;
  } expected[] = {{0, "7"},   {0, "1099511627776"}, {1, "-1"},  {3, "1.5"},
                  {3, "2.5"}, {4, Ansi(L"中文")},   {4, "null"}};
  ASSERT_EQ(caller->FunCount(), int(std::size(expected)));
  for (int i = 0; i < caller->FunCount(); ++i) {
    EXPECT_EQ(caller->GetFunParamType(i), expected[i].type) << i;
    EXPECT_EQ(caller->GetFunParamValue(i), expected[i].value) << i;
  }

  text::TaggedValue pointer;
  pointer.kind = text::TaggedKind::Pointer;
  pointer.integer = 0x1234;
  text::TaggedValue variant;
  variant.kind = text::TaggedKind::Variant;
  // Pointers and variants have no packed form and are refused with an exception that carries the
  // number of the kind. The expected text is computed from the kind, so renumbering the
  // enumeration does not break this check.
  for (const text::TaggedValue& bad : {pointer, variant}) {
    try {
      PackParamsToJsCaller(*caller.Get(), {bad});
      FAIL() << "no exception";
    } catch (const text::EPackParams& e) {
      EXPECT_EQ(std::string(e.what()), "not support type: " + std::to_string(int(bad.kind)));
    }
  }
  // The JSON form keeps types and values in two parallel lists. The text "[]" stays a quoted
  // string and is not taken for an array, while the numbers stand unquoted.
  EXPECT_EQ(PackFunParams({Arg(L"[]"), Arg(std::int64_t(3)), Arg(std::int64_t(9))}),
            R"({"paramTypes":[4,0,0],"paramValues":["[]",3,9]})");
}

TEST(FrameworkBinder, CallerDescriptions) {
  // One argument for each type code the packers above produce, plus code 9, which they do not.
  TCallerParam call(
      LR"({"FunName":"app.x","WebID":12,"CallerNo":3,)"
      LR"("paramTypes":[0,1,3,4,9],"paramValues":[5,true,2.5,"t",1]})");
  EXPECT_EQ(call.FunName(), L"app.x");
  EXPECT_EQ(call.webId(), 12);
  EXPECT_EQ(call.CallerID(), 3);
  ASSERT_EQ(call.Count(), 5);
  EXPECT_EQ(std::get<std::int64_t>(call.ParamValue(0)), 5);
  EXPECT_EQ(std::get<bool>(call.ParamValue(1)), true);
  EXPECT_EQ(std::get<double>(call.ParamValue(2)), 2.5);
  EXPECT_EQ(std::get<std::wstring>(call.ParamValue(3)), L"t");
  // Code 9 yields an empty value although the list holds 1 there. The argument still counts
  // towards the five, so the positions of the others do not shift.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(call.ParamValue(4)));
  try {
    // Valid indexes are 0 to 4, so 5 is the first one out of range; the message names the
    // function, then the index and the count as 5/5.
    call.ParamType(5);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(e.what(), Ansi(L"TCallerParam.ParamType[app.x]下载越界5/5"));
  }
  // Lists of different lengths give no arguments.
  EXPECT_EQ(TCallerParam(LR"({"FunName":"f","paramTypes":[0,0],"paramValues":[1]})").Count(), 0);
}

TEST(FrameworkBinder, MessagesToFrameWindows) {
  velmont_test::FrameWindow frame;
  EXPECT_FALSE(ExecuteJavaScript(nullptr, "x();"));  // web ID 0: nothing is sent
  EXPECT_TRUE(ExecuteJavaScript(frame.Handle(), "isNeedHelp();"));
  ASSERT_EQ(frame.Scripts().size(), 1u);
  EXPECT_EQ(frame.Scripts()[0], "isNeedHelp();");

  // A result sent from another thread waits until the frame's thread has handled it.
  bool answered = false;
  // The call blocks until the frame answers, so it runs on a worker while this thread waits for
  // the result to arrive.
  std::thread worker(
      [&] { answered = Corvane().JsCaller().CallJsFunction(frame.Handle(), 42, "ok"); });
  ASSERT_TRUE(frame.WaitForResults(1));
  // The frame can record the result before the worker's call has returned. Joining first makes
  // sure `answered` is written, and no longer shared, when it is read.
  worker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(frame.Results()[0].callerNo, 42);
  EXPECT_EQ(frame.Results()[0].text, "ok");
  // A window that is gone answers 0: false.
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
  ::DestroyWindow(gone);
  EXPECT_FALSE(Corvane().JsCaller().CallJsFunction(gone, 1, "x"));
}

}  // namespace
