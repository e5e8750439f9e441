// The rules both page-call routers share: name tables, what a call to the host program names,
// the built-ins' arguments, the window options of Show and PopBubble, the host's Boolean answers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/RouterRules.h"

using namespace bridge;

namespace {

// Makes a std::wstring, so that the argument lists below hold text and not a pointer.
std::wstring W(const wchar_t* s) { return s; }

}  // namespace

TEST(RouterRules, NameTablesMatchWithoutRegardToCase) {
  // Two rows differ only in case; the first one wins, so no spelling of "Show" reaches handler 3.
  const NamedRoute<int> table[] = {{L"Show", 1}, {L"PopBubble", 2}, {L"SHOW", 3}};
  const struct {
    const wchar_t* name;
    int handler;  // 0: none
  } cases[] = {{L"Show", 1}, {L"show", 1}, {L"POPBUBBLE", 2}, {L"Sho", 0}, {L"", 0}};
  for (const auto& c : cases) {
    // The result points to the row's handler and is null without a match. No row uses 0, so 0 can
    // stand for none; the beginning of a name, such as "Sho", does not match.
    const int* found = FindRoute(table, c.name);
    EXPECT_EQ(found ? *found : 0, c.handler) << c.name;
  }
}

TEST(RouterRules, TheReplyIsWrittenAlsoWhenTheHandlerThrows) {
  int written = 0;
  try {
    // The object runs its function when the scope ends. Unwinding destroys it before the catch
    // block is entered, so the count is already 1 there.
    const AtScopeEnd answer([&] { ++written; });
    throw std::runtime_error("host failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(written, 1);
}

// The last two arguments are the reply event and the caller number; the called name is the
// first of a call with more than two.
TEST(RouterRules, AHostCallNamesItsFunctionCallerAndReply) {
  // A call waits only if it is named SyncCallFun, in any case, and its reply event is not empty.
  // The caller number may also come as text, as "9" does. With just two arguments the reply event
  // is still read, but the name stays empty and the caller number 0.
  const struct {
    const char* what;
    PageCall call;
    HostCallHead head;
  } cases[] = {
      {"waits",
       {L"SyncCallFun", {W(L"f"), std::int32_t(1), W(L"ev"), std::int32_t(7)}},
       {L"f", 7, L"ev", true}},
      {"any case", {L"syncCALLfun", {W(L"f"), W(L"ev"), W(L"9")}}, {L"f", 9, L"ev", true}},
      {"no reply event",
       {L"SyncCallFun", {W(L"f"), W(L""), std::int32_t(7)}},
       {L"f", 7, L"", false}},
      {"asynchronous",
       {L"AsyncCallFun", {W(L"f"), W(L"ev"), std::int32_t(7)}},
       {L"f", 7, L"ev", false}},
      {"no name", {L"SyncCallFun", {W(L"ev"), std::int32_t(7)}}, {L"", 0, L"ev", true}},
      {"nothing", {L"SyncCallFun", {}}, {L"", 0, L"", false}},
  };
  for (const auto& c : cases) {
    const HostCallHead head = ReadHostCallHead(c.call);
    EXPECT_EQ(head.name, c.head.name) << c.what;
    EXPECT_EQ(head.callerNo, c.head.callerNo) << c.what;
    EXPECT_EQ(head.replyName, c.head.replyName) << c.what;
    EXPECT_EQ(head.sync, c.head.sync) << c.what;
  }

  // Eight arguments: the first is the called name and the last two are reply event and caller
  // number, which leaves five parameters. Integers widen to 64 bits, and a value of another kind
  // becomes an empty text, so the later ones would keep their places.
  const PageCall call{
      L"SyncCallFun",
      {W(L"f"), true, std::int32_t(-3), 2.5, W(L"x"), OtherValue{}, W(L"ev"), std::int32_t(7)}};
  const text::CallerDescription desc = DescribeHostCall(call, ReadHostCallHead(call), 0x1234);
  EXPECT_EQ(desc.funName, L"f");
  EXPECT_EQ(desc.webId, 0x1234);
  EXPECT_EQ(desc.callerNo, 7);
  EXPECT_EQ(desc.params,
            (std::vector<text::JsParam>{true, std::int64_t(-3), 2.5, W(L"x"), W(L"")}));
  // Name, reply event and caller number alone leave nothing in between, so there are no
  // parameters.
  const PageCall bare{L"SyncCallFun", {W(L"f"), W(L"ev"), std::int32_t(1)}};
  EXPECT_TRUE(DescribeHostCall(bare, ReadHostCallHead(bare), 0).params.empty());
}

TEST(RouterRules, BuiltInArguments) {
  const std::vector<MsgValue> reply = {W(L"ev"), std::int32_t(0)};
  // Closes a page's arguments with the reply event and the caller number, as the readers expect
  // them.
  auto withReply = [&](std::vector<MsgValue> args) {
    args.insert(args.end(), reply.begin(), reply.end());
    return PageCall{L"SyncCallFun", std::move(args)};
  };
  // Page arguments end before the reply event and the caller number.
  const PageCall one = withReply({W(L"a")});
  EXPECT_EQ(one.PageArg(0), MsgValue(W(L"a")));
  // Index 1 of the raw list holds the reply event, but it is no page argument, so an empty value
  // comes back.
  EXPECT_EQ(one.PageArg(1), MsgValue());
  // A call without arguments must not make the count of page arguments wrap below zero.
  EXPECT_EQ(PageCall{}.PageArg(0), MsgValue());

  // "core.loadResult" says whether the page gave a first argument (after the called name).
  const struct {
    const wchar_t* name;
    PageCall call;
    const char* reply;  // nullptr: not this built-in
  } loads[] = {
      {L"core.loadResult", withReply({W(L"core.loadResult"), std::int32_t(200)}), "true"},
      {L"CORE.LOADRESULT", withReply({W(L"core.loadResult"), std::int32_t(200)}), "true"},
      {L"core.loadResult", withReply({W(L"core.loadResult")}), "false"},
      {L"core.load", withReply({W(L"core.load"), std::int32_t(200)}), nullptr},
  };
  // An empty optional means that the name is not this built-in, which differs from the answer
  // "false". Only the presence of an argument after the name counts: four arguments in all give
  // "true", three give "false".
  for (const auto& c : loads) {
    const auto got = LoadResultReply(c.name, c.call);
    EXPECT_EQ(got.has_value(), c.reply != nullptr) << c.name;
    if (got && c.reply) {
      EXPECT_EQ(*got, c.reply) << c.name;
    }
  }

  // Three page arguments are one too few; the reply event must not be taken for the missing value.
  EXPECT_FALSE(ReadControlParams(withReply({W(L"Quillon"), W(L"Net"), W(L"State")})));
  const auto args =
      ReadControlParams(withReply({W(L"cfg"), W(L"sec"), std::int32_t(5), W(L"def"), W(L"more")}));
  ASSERT_TRUE(args);
  EXPECT_EQ(args->config, L"cfg");
  EXPECT_EQ(args->section, L"sec");
  // The key was given as the number 5 and is read as its text; the fifth page argument is ignored.
  EXPECT_EQ(args->key, L"5");
  EXPECT_EQ(args->value, L"def");

  const struct {
    ControlParamsArgs args;
    bool network;
  } network[] = {
      {{L"Quillon", L"Net", L"State", L""}, true}, {{L"QUILLON", L"net", L"state", L"x"}, true},
      {{L"Quillon", L"Net", L"Stat", L""}, false}, {{L"Quillon", L"Nets", L"State", L""}, false},
      {{L"Other", L"Net", L"State", L""}, false},
  };
  // Configuration, section and key must all match as whole words in any case. The value plays no
  // part: "x" in the second row changes nothing.
  for (const auto& c : network) EXPECT_EQ(AsksNetworkState(c.args), c.network) << c.args.config;
}

// On top of the defaults: the page's size, "StayOnTop", the window keys its options name,
// "OpenMode" 3 unless named, and the bubble flag.
TEST(RouterRules, ShowOptionsOverTheDefaults) {
  const struct {
    const char* what;
    ShowRequest request;
    const char* options;
    std::vector<std::pair<const char*, const char*>> expected;
  } cases[] = {
      {"nothing given",
       {},
       "",
       {{"Width", "1000"},
        {"Height", "700"},
        {"StayOnTop", "1"},
        {"OpenMode", "3"},
        {"AsPopBubble", ""}}},
      {"size and keys",
       {.popBubble = true, .width = 300, .height = 200},
       "hideheadbar=1;OpenMode=1;StayOnTop=0;Width=9;KeepSession=&eq%x",
       {{"Width", "300"},
        {"Height", "200"},
        {"HideHeadBar", "1"},
        {"OpenMode", "1"},
        {"StayOnTop", "0"},
        {"KeepSession", "=x"},
        {"AsPopBubble", "1"}}},
      {"no size, empty values",
       {.width = -1, .height = 0},
       "FullScreen=;OpenMode=",
       {{"Width", "1000"}, {"Height", "700"}, {"FullScreen", ""}, {"OpenMode", "3"}}},
  };
  for (const auto& c : cases) {
    rules::ParamBag bag;
    // The defaults go in first, so a case shows what the request replaces. A size of -1 or 0
    // leaves 1000 and 700, and a Width among the options is ignored: the second case keeps 300,
    // not 9.
    bag.SetInt("Width", 1000);
    bag.SetInt("Height", 700);
    ApplyShowOptions(bag, c.request, c.options);
    // Option names match in any case, and "&eq%" in a value stands for an equals sign, so
    // KeepSession becomes "=x". An empty OpenMode counts as not given and yields 3.
    for (const auto& [key, value] : c.expected) EXPECT_EQ(bag.Get(key), value) << c.what << key;
  }
}

// The text must match as a whole, with no blanks trimmed. An empty optional means that the host
// gave no Boolean, so callers can tell "yes" or an empty text from a real "false".
TEST(RouterRules, TheHostsBooleanAnswers) {
  const struct {
    const char* text;
    std::optional<bool> answer;
  } cases[] = {
      {"true", true},      {"TRUE", true},          {"1", true},
      {"-1", true},        {"false", false},        {"False", false},
      {"0", false},        {"", std::nullopt},      {"yes", std::nullopt},
      {"2", std::nullopt}, {"truex", std::nullopt}, {" true", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BooleanAnswer(c.text), c.answer) << c.text;
}
