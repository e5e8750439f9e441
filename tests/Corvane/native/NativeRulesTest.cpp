// The pure rules of the `native` scheme: URL coding, how a URL resolves to a file, archive entry
// or module, the MIME table, script literals and body texts.
#include <gtest/gtest.h>

#include "native/BodyText.h"
#include "native/NativePath.h"
#include "native/ScriptText.h"
#include "native/UrlCoding.h"

using namespace native;

TEST(NativeUrlCoding, EncodesOnlyWhatIsAboveAsciiAndDecodesOnce) {
  // U+4E2D is three bytes in UTF-8, so it becomes three escapes, while the space stays a space.
  EXPECT_EQ(URLEncode(L"a b\x4E2D"), L"a b%E4%B8%AD");
  // A percent sign is left alone, so a URL that already holds escapes is not escaped a second
  // time.
  EXPECT_EQ(URLEncode(L"a&b=1%?#"), L"a&b=1%?#");
  EXPECT_EQ(URLDecode(L"a%20b%E4%B8%AD"), L"a b\x4E2D");
  // A malformed escape is dropped together with the two characters after it, so only the "1" is
  // left. A lone percent sign at the end vanishes too.
  EXPECT_EQ(URLDecode(L"%zz1"), L"1");
  EXPECT_EQ(URLDecode(L"50%"), L"50");
  // A plus sign is not read as a space; this is URL path coding, not form coding.
  EXPECT_EQ(URLDecode(L"a+b%2B"), L"a+b+");
  // "%u" and "%U" take four hexadecimal digits and give one UTF-16 unit.
  EXPECT_EQ(URLDecode(L"%u4E2D%U6587x"), L"\x4E2D\x6587x");
  // Characters >= U+0080 outside escapes stay whole (not cut to one byte), also between escapes.
  EXPECT_EQ(URLDecode(L"\x00E9\x4E2D%E6%96%87\x00FC"), L"\x00E9\x4E2D\x6587\x00FC");
  // The round trip holds because the text has no percent sign of its own, which encoding would
  // leave bare and decoding would then consume.
  EXPECT_EQ(URLDecode(URLEncode(L"\x8DEF\x5F84 a b")), L"\x8DEF\x5F84 a b");
}

TEST(NativePath, RewritesOnlyTheEnginesCanonicalForms) {
  EXPECT_EQ(RewriteNativeUrl(L"https://native//public://Nimbrel.dll/methods"),
            L"native://public://Nimbrel.dll/methods");
  EXPECT_EQ(RewriteNativeUrl(L"http://native//C//a.txt"), L"native://C//a.txt");
  // The match is case-sensitive and needs two slashes after the host. Anything else comes back as
  // it was given.
  EXPECT_EQ(RewriteNativeUrl(L"HTTPS://native//x"), L"HTTPS://native//x");
  EXPECT_EQ(RewriteNativeUrl(L"https://native/x"), L"https://native/x");
  EXPECT_TRUE(IsNativeHttpForm(L"http://native//x"));
  // The host has to be exactly "native"; a longer name that begins with it does not count.
  EXPECT_FALSE(IsNativeHttpForm(L"https://nativex//x"));
}

// Library folder C:\App\, root path D:\Site\. Hosts and paths as the URL cracker gives them.
TEST(NativePath, ResolvesTheTableOfUrls) {
  // Host "public" stands for the library folder, a single letter for a drive, and another name for
  // a folder under the root path. A .dll, .exe or .zip piece ends the file path and the rest
  // becomes sub with backslashes: "app" with "/res.zip/img/logo.png" gives D:\Site\app\res.zip and
  // img\logo.png. This split is case-sensitive, so x.DLL/methods stays one path. Escapes are
  // decoded before the cut at '#' and before ".." is resolved: "//a/b/..%23/x.js" shrinks to
  // a/b/.. and ends at C:\App\a.
  struct Row {
    const wchar_t *host, *path;
    ResolveResult result;
    const wchar_t *full, *sub, *mime;
  } rows[] = {
      {L"public", L"//Nimbrel.dll/methods", ResolveResult::Ok, L"C:\\App\\Nimbrel.dll", L"methods",
       L"application/nativecode"},
      {L"public", L"//ui/index.html", ResolveResult::Ok, L"C:\\App\\ui\\index.html", L"",
       L"text/html"},
      {L"C", L"//data/a.txt", ResolveResult::Ok, L"C:\\data\\a.txt", L"", L"text/plain"},
      {L"app", L"/res.zip/img/logo.png", ResolveResult::Ok, L"D:\\Site\\app\\res.zip",
       L"img\\logo.png", L"application/zip"},
      {L"public", L"//a/../b/c.js", ResolveResult::Ok, L"C:\\App\\b\\c.js", L"",
       L"application/javascript"},
      // ".." goes with the piece right before it: the pieces cannot climb out of the folder.
      {L"public", L"//../../Windows/x.txt", ResolveResult::Ok, L"C:\\App\\Windows\\x.txt", L"",
       L"text/plain"},
      {L"public", L"//%2E%2E/%2e%2e/%2E%2E/x.txt", ResolveResult::Ok, L"C:\\App\\x.txt", L"",
       L"text/plain"},
      {L"public", L"// a/ b.txt", ResolveResult::Ok, L"C:\\App\\a\\b.txt", L"", L"text/plain"},
      {L"public", L"//x.DLL/methods", ResolveResult::Ok, L"C:\\App\\x.DLL\\methods", L"",
       L"application/octet-stream"},
      {L"public", L"//a.gzjs", ResolveResult::Ok, L"C:\\App\\a.gzjs", L"",
       L"application/javascript"},
      {L"public", L"//P.dll", ResolveResult::Ok, L"C:\\App\\P.dll", L"", L"application/nativecode"},
      {L"public", L"//Tool.exe/run", ResolveResult::Ok, L"C:\\App\\Tool.exe", L"run",
       L"application/nativecode"},
      {L"public", L"//page.html%23frag", ResolveResult::Ok, L"C:\\App\\page.html", L"",
       L"text/html"},
      {L"public", L"//a/b/..%23/x.js", ResolveResult::Ok, L"C:\\App\\a", L"",
       L"application/octet-stream"},
      {L"D", L"//%E4%B8%AD/%E6%96%87.txt", ResolveResult::Ok, L"D:\\\x4E2D\\\x6587.txt", L"",
       L"text/plain"},
      {L"app", L"/../C:/Windows/win.ini", ResolveResult::Ok, L"C:\\Windows\\win.ini", L"",
       L"application/octet-stream"},
      // Control characters from escapes are refused.
      {L"public", L"//a%00.txt", ResolveResult::UrlNotCorrect, L"", L"", L""},
      {L"C", L"//a.txt%0D%0Ax.dll", ResolveResult::UrlNotCorrect, L"", L"", L""},
      {L"public", L"//x%7F.txt", ResolveResult::UrlNotCorrect, L"", L"", L""},
      {L".txt", L"", ResolveResult::FileExtEmpty, L"", L"", L""},
  };
  for (const Row& row : rows) {
    // A new target for each row, so no field can pass with a value left over from the row before.
    NativeTarget t;
    const std::wstring what = std::wstring(row.host) + L" " + row.path;
    EXPECT_EQ(ResolveNativePath(row.host, row.path, L"C:\\App\\", L"D:\\Site\\", t), row.result)
        << std::string(what.begin(), what.end());
    // In a refused row the empty full, sub and mime are only placeholders, and the target's fields
    // are not compared.
    if (row.result != ResolveResult::Ok) continue;
    EXPECT_EQ(t.fullPath, row.full) << std::string(what.begin(), what.end());
    EXPECT_EQ(t.subPath, row.sub) << std::string(what.begin(), what.end());
    EXPECT_EQ(t.mimeType, row.mime) << std::string(what.begin(), what.end());
  }
}

TEST(NativePath, MimeTableMatchesWithCaseAndMarksGzipRows) {
  // Starts as true so that the first lookup has to clear it; a lookup that left the flag alone
  // would fail the next check.
  bool gzip = true;
  EXPECT_EQ(MimeTypeOf(L".png", &gzip), L"image/png");
  EXPECT_FALSE(gzip);
  EXPECT_EQ(MimeTypeOf(L".htmgz", &gzip), L"text/html");
  EXPECT_TRUE(gzip);
  // Upper-case ".JS" is not in the table. It gets the general type, and the flag left true by
  // ".htmgz" is cleared again.
  EXPECT_EQ(MimeTypeOf(L".JS", &gzip), L"application/octet-stream");
  EXPECT_FALSE(gzip);
  for (const wchar_t* e : {L".gzjs", L".jsgz", L".gzjson", L".jsongz", L".gzhtml", L".htmlgz",
                           L".gzhtm", L".gzcss", L".cssgz"}) {
    MimeTypeOf(e, &gzip);
    EXPECT_TRUE(gzip);
  }
  // The dot belongs to a folder name, so the file has no extension. In the next case only the part
  // from the last dot counts, with its case kept.
  EXPECT_EQ(ExtensionOf(L"C:\\a.b\\file"), L"");
  EXPECT_EQ(ExtensionOf(L"C:\\a\\f.tar.GZ"), L".GZ");
}

TEST(NativeScriptText, QuotesTextsAsScriptLiterals) {
  EXPECT_EQ(JsQuote(L"a\\b"), L"'a\\\\b'");
  EXPECT_EQ(JsQuote(L"it's \"x\""), L"'it\\'s \\\"x\\\"'");
  // Line breaks inside a script literal would end it early, so they are escaped. U+2028 and U+2029
  // count as line breaks in older JavaScript, and the other control characters get four lower-case
  // hexadecimal digits.
  EXPECT_EQ(JsQuote(L"1\r\n2\r3\n4\t5\x2028\x2029\x1B\x7F"),
            L"'1\\r\\n2\\r3\\n4\\t5\\u2028\\u2029\\u001b\\u007f'");
  EXPECT_EQ(JsQuote(L"\x4E2D</script>"), L"'\x4E2D</script>'");
  // The lookup on window makes the call do nothing on a page without that function. The arguments
  // are pasted in as they are, so they must already be script literals.
  EXPECT_EQ(PageCallText(L"onDone", L"1,'x'"), L"if (window[\"onDone\"]) onDone(1,'x');");
  // The text has the fewest digits that read back as the same double, not the full
  // 0.1000000000000000055.
  EXPECT_EQ(ShortestNumberText(0.1), L"0.1");
  EXPECT_EQ(ShortestNumberText(-2.5e-7), L"-2.5e-07");
  EXPECT_EQ(ShortestNumberText(1e21), L"1e+21");
  // The integer counts ten-thousandths: 123456 / 10000 is 12.3456. Trailing zeros and a bare point
  // are dropped, so -20000 gives "-2".
  EXPECT_EQ(CurrencyText(123456), L"12.3456");
  EXPECT_EQ(CurrencyText(-20000), L"-2");
  EXPECT_EQ(CurrencyText(5), L"0.0005");
}

TEST(NativeBodyText, ReadsAndWritesTypedTexts) {
  EXPECT_TRUE(ReadBoolText(L"TRUE"));
  EXPECT_TRUE(ReadBoolText(L"-1"));
  EXPECT_FALSE(ReadBoolText(L"0"));
  EXPECT_FALSE(ReadBoolText(L"yes"));
  EXPECT_EQ(ReadIntText(L"$ff"), 255);
  // The whole text must be a number. Trailing letters give the default 0, not the 12 in front of
  // them.
  EXPECT_EQ(ReadIntText(L"12abc"), 0);
  EXPECT_EQ(ReadFloatText(L"1,5"), 0);
  EXPECT_EQ(ReadFloatText(L"-1.5e2"), -150);
  EXPECT_EQ(FloatText(1.0 / 3), L"0.333333333333333");
  // This is day zero itself, so a caller can't tell this date from a refused text, which also
  // gives 0.
  EXPECT_EQ(ReadDateTimeText(L"1899/12/30"), 0);
  // Dates count days from 30 December 1899, and the time is a fraction of a day: 12:00 adds 0.5
  // and 06:00 adds 0.25.
  EXPECT_EQ(ReadDateTimeText(L"2024/3/5"), 45356);
  EXPECT_DOUBLE_EQ(ReadDateTimeText(L"2024/03/05 12:00:00"), 45356.5);
  EXPECT_DOUBLE_EQ(ReadDateTimeText(L"2024/03/05 06:00"), 45356.25);
  // In order: wrong separators, 29 February outside a leap year, month 13, hour 24, a trailing
  // character and an empty text.
  for (const wchar_t* bad :
       {L"2024-03-05", L"2023/02/29", L"2024/13/01", L"2024/03/05 24:00:00", L"2024/03/05x", L""})
    EXPECT_EQ(ReadDateTimeText(bad), 0) << std::wstring(bad).size();
  EXPECT_EQ(DateTimeText(45356.5), L"2024/03/05 12:00:00");
  EXPECT_EQ(DateTimeText(0), L"1899/12/30 00:00:00");
  // The fraction runs forward even before day zero: -1.25 is day -1, 29 December, plus a quarter
  // of a day, 06:00.
  EXPECT_EQ(DateTimeText(-1.25), L"1899/12/29 06:00:00");
  EXPECT_EQ(DateTimeText(ReadDateTimeText(L"2000/02/29 23:59:59")), L"2000/02/29 23:59:59");
}

TEST(NativeBodyText, FormatsStatusTexts) {
  using K = FormatArg::Kind;
  std::vector<FormatArg> args{{K::Text, 0, 0, L"methods"}, {K::Integer, -5}, {K::Float, 0, 2.345}};
  EXPECT_EQ(FormatText(L"[%s] %d %.1f %%", args), L"[methods] -5 2.3 %");
  // "%1:d" picks an argument by its index, and a specifier without one goes on after the last
  // used, so "%-4d" takes argument 3. Width 5 pads "b" on the left; the minus sign pads "3" on the
  // right.
  EXPECT_EQ(
      FormatText(L"%1:d %0:s %2:5s|%-4d|",
                 {{K::Text, 0, 0, L"a"}, {K::Integer, 7}, {K::Text, 0, 0, L"b"}, {K::Integer, 3}}),
      L"7 a     b|3   |");
  // In order: a number format for a text argument, four texts where args holds one, an unknown
  // letter, and a percent sign with nothing after it.
  for (const wchar_t* bad : {L"%d", L"%s %s %s %s", L"%q", L"50%"}) {
    EXPECT_THROW(FormatText(bad, args), FormatError) << std::wstring(bad).size();
  }
}
