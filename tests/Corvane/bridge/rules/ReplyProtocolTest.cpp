// The reply-block protocol: which names are reply blocks, how a call is tagged, where a reply
// is cut, and the extension scripts of the render side.
#include <gtest/gtest.h>

#include "bridge/ExtensionCode.h"
#include "bridge/ReplyProtocol.h"

using namespace bridge;

TEST(ReplyProtocol, OnlyReplyBlockNamesAreAccepted) {
  const std::string block = ReplyBlockName(4242);
  EXPECT_EQ(block, "EVT_SyncCallFun_4242");
  // The tag is a sequence number after the block name; building and parsing must give back the
  // same pair.
  auto tagged = ParseReplyEventName(ReplyEventName(block, 17));
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->blockName, block);
  EXPECT_EQ(tagged->seq, 17u);
  auto untagged = ParseReplyEventName(block);
  ASSERT_TRUE(untagged);
  // Sequence 0 means that the name had no tag, which is why an explicit "#0" is refused below.
  EXPECT_EQ(untagged->seq, 0u);
  // The whole name must match, in its exact case, with digits only. 4294967296 is one more than 32
  // bits can hold.
  for (const char* bad :
       {"", "EVT_SyncCallFun_", "EVT_SyncCallFun_12a", "Global\\EVT_SyncCallFun_1",
        "kqWebBrowserShareMemKey", "EVT_SyncCallFun_1#", "EVT_SyncCallFun_1#0",
        "EVT_SyncCallFun_1#2#3", "EVT_SyncCallFun_12345678901", "EVT_SyncCallFun_4294967296",
        "EVT_SyncCallFun_1#x", "evt_synccallfun_1"})
    EXPECT_FALSE(ParseReplyEventName(bad)) << bad;
}

TEST(ReplyProtocol, CutKeepsDoubleByteCharactersWhole) {
  const std::string ni = "\xC4\xE3";  // one character of code page 936
  // A cut may not fall between the two bytes of a character: two such characters in 3 bytes keep
  // 2. A text that fits stays whole, even with a lone lead byte at its end, and 0x80 counts as a
  // single byte.
  struct Case {
    std::string text;
    size_t capacity, expected;
  } cases[] = {
      {"abc", 3, 3},
      {"abc", 2, 2},
      {ni, 1, 0},
      {ni, 2, 2},
      {"a" + ni, 2, 1},
      {"a" + ni + "b", 3, 3},
      {ni + ni, 3, 2},
      {"ab\x81", 3, 3},
      {std::string(), 5, 0},
      {"a\x80"
       "b",
       2, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp936CutLength(c.text, c.capacity), c.expected) << c.text;
}

TEST(ExtensionCode, DefinesALazyGetterThatLoadsTheClientOnce) {
  const std::wstring code =
      ExtensionCode({L"nimbrel", L"https://native://public://Nimbrel.dll", L"public\\ajax.js"});
  // The count starts at 1 because the last line has no line break after it: 19 lines hold 18
  // breaks.
  size_t lines = 1;
  for (size_t p = 0; (p = code.find(L"\r\n", p)) != std::wstring::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 19u);
  EXPECT_EQ(code.substr(0, 39), L"__defineGetter__('nimbrel', function(){");
  // The loaded client is kept under the name with the dollar sign, so later reads return it
  // without loading again.
  EXPECT_NE(code.find(L"  if(window['$nimbrel']) return window['$nimbrel']; \r\n"),
            std::wstring::npos);
  // The script path's backslash becomes a slash. The false makes the request synchronous, so the
  // getter can use the answer before it returns.
  EXPECT_NE(
      code.find(L"\r\n    xhr.open(\"GET\", \"https://native://public/ajax.js\", false);\r\n"),
      std::wstring::npos);
  EXPECT_NE(
      code.find(
          L"\r\n  window['$nimbrel'] = nrequire('https://native://public://Nimbrel.dll');\r\n"),
      std::wstring::npos);
  EXPECT_EQ(code.substr(code.size() - 5), L"\r\n});");
}
