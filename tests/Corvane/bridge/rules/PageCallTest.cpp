// Page calls as the browser side reads them: typed result texts for call-backs and the argument
// layouts of Show and PopBubble, also when a page gives fewer arguments than a layout names.
#include <gtest/gtest.h>

#include "bridge/PageCall.h"

using namespace bridge;

// Each type code applies to the value at the same index: 0 gives an integer, 1 a Boolean, 3 a
// double and 4 a text.
TEST(PageCall, ResultTextsBecomeCallbackArguments) {
  using V = std::vector<MsgValue>;
  EXPECT_EQ(CallJsParamArgs(LR"({"paramTypes":[0,1,3,4],"paramValues":[7,true,2.5,"x"]})"),
            (V{std::int32_t(7), true, 2.5, std::wstring(L"x")}));
  // An unknown type code still yields an argument, an empty one, so the count stays that of the
  // lists.
  EXPECT_EQ(CallJsParamArgs(LR"({"paramTypes":[9],"paramValues":[1]})"), (V{std::monostate{}}));
  // Lists of unequal length, or a type list that is no array, give no arguments at all rather than
  // some of them.
  EXPECT_EQ(CallJsParamArgs(LR"({"paramTypes":[0,1],"paramValues":[1]})"), V{});
  EXPECT_EQ(CallJsParamArgs(LR"({"paramTypes":0,"paramValues":[1]})"), V{});
  // Text without the two lists, even valid JSON or an empty text, is passed on whole as a single
  // string argument.
  for (const wchar_t* whole : {LR"({"a":1})", L"plain text", L"", LR"([1,2])"})
    EXPECT_EQ(CallJsParamArgs(whole), (V{std::wstring(whole)})) << whole;
}

TEST(PageCall, ShowLayoutsOfEveryLength) {
  // Appends what follows the page's own arguments: the callback's name if there is a caller
  // number, an empty reply event, then the number itself.
  auto call = [](std::vector<MsgValue> pageArgs, std::int32_t callerNo) {
    PageCall c{L"Show", std::move(pageArgs)};
    if (callerNo) c.args.emplace_back(std::wstring(L"cb"));  // the callback's name
    c.args.emplace_back(std::wstring());
    c.args.emplace_back(callerNo);
    return c;
  };
  // Short layouts leave the rest at the defaults and never read before the first argument.
  for (size_t n = 0; n <= 3; ++n) {
    std::vector<MsgValue> args(n, MsgValue(std::int32_t(5)));
    const ShowRequest r = ReadShowRequest(call(args, 0), false);
    EXPECT_FALSE(r.modal);
    // The height is the fourth page argument, so with at most three given it stays 0.
    EXPECT_EQ(r.height, n > 3 ? 5 : 0);
  }
  // These calls lack even the two closing arguments; the lone number must not be taken for a URL.
  EXPECT_EQ(ReadShowRequest(PageCall{L"Show", {}}, false).url, L"");
  EXPECT_EQ(ReadShowRequest(PageCall{L"Show", {std::int32_t(3)}}, false).url, L"");

  // The full layout has eight page arguments. Caller number 9 makes the helper add a callback
  // name, and the request comes back modal.
  const ShowRequest modal = ReadShowRequest(
      call({std::wstring(L"u"), true, std::int32_t(300), std::int32_t(200), std::wstring(L"T"),
            std::wstring(L"HideHeadBar=1;"), std::wstring(L"w1"), std::wstring(L"data")},
           9),
      false);
  EXPECT_TRUE(modal.modal);
  EXPECT_EQ(modal.callerNo, 9);
  EXPECT_EQ(modal.url, L"u");
  EXPECT_TRUE(modal.useIE);
  EXPECT_EQ(modal.width, 300);
  EXPECT_EQ(modal.title, L"T");
  EXPECT_EQ(modal.options, L"HideHeadBar=1;");
  EXPECT_EQ(modal.windowName, L"w1");
  EXPECT_EQ(modal.windowData, L"data");

  // With five page arguments the fifth is the options text, not a title.
  const ShowRequest five = ReadShowRequest(
      call({std::wstring(L"u"), false, std::int32_t(1), std::int32_t(2), std::wstring(L"Fixed=1;")},
           0),
      false);
  EXPECT_FALSE(five.hasTitle);
  EXPECT_EQ(five.options, L"Fixed=1;");

  // The final true selects the bubble layout, where the closing time in milliseconds stands
  // between title and options.
  const ShowRequest bubble =
      ReadShowRequest(call({std::wstring(L"u"), false, std::int32_t(1), std::int32_t(2),
                            std::wstring(L"B"), std::int32_t(4000), std::wstring(L"Fixed=1;")},
                           0),
                      true);
  EXPECT_EQ(bubble.autoCloseMs, 4000);
  EXPECT_EQ(bubble.options, L"Fixed=1;");
}

TEST(PageCall, ValueConversions) {
  EXPECT_EQ(ValueInt(MsgValue(std::wstring(L"-12")), 0), -12);
  // The number does not fit 32 bits, so the given default 7 comes back instead of a cut value.
  EXPECT_EQ(ValueInt(MsgValue(std::wstring(L"99999999999")), 7), 7);
  EXPECT_EQ(ValueInt(MsgValue(2.0), 0), 2);
  // A double converts only when it is whole: 2.0 gives 2 above, while 2.5 falls back to the
  // default.
  EXPECT_EQ(ValueInt(MsgValue(2.5), 3), 3);
  EXPECT_TRUE(ValueBool(MsgValue(std::wstring(L"TRUE")), false));
  EXPECT_FALSE(ValueBool(MsgValue(std::monostate{}), false));
  EXPECT_EQ(ValueText(MsgValue(true)), L"True");
  EXPECT_EQ(ValueText(MsgValue(OtherValue{})), L"");
}
