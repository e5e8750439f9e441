// The pure rules of the machine operations: path texts, command lines for
// other programs, registry value texts and the statuses of download and install jobs.
#include <gtest/gtest.h>

#include "machine/CommandTexts.h"
#include "machine/JobStatus.h"
#include "machine/PathTexts.h"

using namespace nimbrel::machine;

TEST(PathTexts, SplitPathsAsThePagesKnowThem) {
  struct Case {
    const wchar_t* path;
    const wchar_t *filePath, *fileDir, *drive, *name, *ext;
  };
  // `filePath` keeps the closing delimiter and `fileDir` drops it, except directly after the
  // drive, where "C:\" stays whole. For a network path the drive is server and share. The
  // extension starts at the last dot of the name alone, so "a.b\c" has none although its folder
  // contains a dot.
  const Case cases[] = {
      {L"C:\\a\\b.txt", L"C:\\a\\", L"C:\\a", L"C:", L"b.txt", L".txt"},
      {L"C:\\b.txt", L"C:\\", L"C:\\", L"C:", L"b.txt", L".txt"},
      {L"C:b.txt", L"C:", L"C:", L"C:", L"b.txt", L".txt"},
      {L"\\\\srv\\share\\d\\x", L"\\\\srv\\share\\d\\", L"\\\\srv\\share\\d", L"\\\\srv\\share",
       L"x", L""},
      {L"a.b\\c", L"a.b\\", L"a.b", L"", L"c", L""},
      // "/" is no delimiter.
      {L"C:/a/b.txt", L"C:", L"C:", L"C:", L"/a/b.txt", L".txt"},
      {L"报表\\数据.年度.xls", L"报表\\", L"报表", L"", L"数据.年度.xls", L".xls"},
      {L"", L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir) << c.path;
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
  // The last extension is replaced, or the new one appended where the name has none; the dot in
  // the folder "a.b" does not count. An empty extension just removes the last one: "c.tar.gz"
  // becomes "c.tar".
  EXPECT_EQ(ChangeFileExt(L"C:\\a.b\\c.txt", L".log"), L"C:\\a.b\\c.log");
  EXPECT_EQ(ChangeFileExt(L"C:\\a.b\\c", L".log"), L"C:\\a.b\\c.log");
  EXPECT_EQ(ChangeFileExt(L"c.tar.gz", L""), L"c.tar");
}

TEST(CommandTexts, TheProgramIsQuotedSoABlankCannotSplitIt) {
  // Blanks around the arguments are trimmed, those between them stay.
  EXPECT_EQ(QuotedCommandLine(L"C:\\My Tools\\app.exe", L"  a b  "),
            L"\"C:\\My Tools\\app.exe\" a b");
  // A path that comes with blanks and quotes around it is not quoted twice. The blank after the
  // program stays even when there are no arguments.
  EXPECT_EQ(QuotedCommandLine(L" \"C:\\x.exe\" ", L""), L"\"C:\\x.exe\" ");
}

TEST(CommandTexts, ARestartQuotesEverythingAndRefusesWhatQuotesCannotHold) {
  // The empty pair of quotes after "start" is the window title: "start" takes its first quoted
  // text as one, and would otherwise swallow the program path. Inside quotes "&", "|", "<" and ">"
  // are plain characters to the command interpreter.
  EXPECT_EQ(RestartParameters(42, L"C:\\P Q\\App.exe", {L"a b", L"x&y|z<>^()"}),
            L"/c taskkill /f /PID 42 & start \"\" \"C:\\P Q\\App.exe\" \"a b\" \"x&y|z<>^()\"");
  EXPECT_EQ(RestartParameters(1, L"C:\\App.exe", {}),
            L"/c taskkill /f /PID 1 & start \"\" \"C:\\App.exe\"");
  // A double quote would end the quoting, "%" and "!" can expand even inside quotes, and a line
  // break would end the command. One such character in an argument or in the program path refuses
  // the whole command line.
  for (const wchar_t* hostile : {L"a\" & calc & \"", L"%COMSPEC%", L"!x!", L"a\nb", L"a\rb"}) {
    EXPECT_FALSE(RestartParameters(1, L"C:\\App.exe", {L"ok", hostile})) << hostile;
    EXPECT_FALSE(RestartParameters(1, std::wstring(L"C:\\") + hostile + L".exe", {})) << hostile;
  }
  EXPECT_FALSE(RestartParameters(1, L"", {}));
}

TEST(CommandTexts, ARestartedProgramReadsBackArgumentsThatEndInBackslashes) {
  // The runtime reads a backslash before a double quote as escaping it: a folder argument
  // "C:\Data\" quoted as is would swallow its closing quote and join the next argument.
  EXPECT_EQ(RestartParameters(1, L"C:\\App.exe", {L"C:\\Data\\", L"a\\b", L"\\\\", L""}),
            L"/c taskkill /f /PID 1 & start \"\" \"C:\\App.exe\" \"C:\\Data\\\\\" \"a\\b\" "
            L"\"\\\\\\\\\" \"\"");
}

// The text needs a lowercase "0x" and something after it, otherwise it is refused. With the prefix
// present, wrong digits or a value above 32 bits read as 0 instead.
TEST(CommandTexts, RegistryDwordTexts) {
  EXPECT_EQ(RegDwordFromText(L"0x10"), 16u);
  EXPECT_EQ(RegDwordFromText(L"0xFFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(RegDwordFromText(L"0xZZ"), 0u);
  EXPECT_EQ(RegDwordFromText(L"0x100000000"), 0u);
  EXPECT_FALSE(RegDwordFromText(L"0x"));
  EXPECT_FALSE(RegDwordFromText(L"16"));
  EXPECT_FALSE(RegDwordFromText(L"0X10"));
}

// The JSON writer escapes "/" as "\/".
TEST(JobStatus, StatusObjectsHaveTheirMembersInOrder) {
  const DownloadIdentity id{1234, L"http://h/a?x=1", L"C:\\Soft\\A.exe"};
  EXPECT_EQ(ReadyStatus(id),
            L"{\"step\":\"ready\",\"processId\":1234,\"url\":\"http:\\/\\/h\\/a?x=1\","
            L"\"filename\":\"C:\\\\Soft\\\\A.exe\"}");
  // Both sizes matter: 6000000000 does not fit 32 bits, and 1500000000 of it gives "25.00". Sizes
  // and timestamp are written as numbers, progress and its maximum as strings.
  DownloadProgress progress{6000000000ll, 1500000000ll, L"1.00MB/s", L"00:01:02", 1700000000123ll};
  EXPECT_EQ(DownloadingStatus(id, progress),
            L"{\"step\":\"downloading\",\"processId\":1234,\"canAbort\":true,\"url\":\"http:\\/\\/"
            L"h\\/a?x=1\","
            L"\"filename\":\"C:\\\\Soft\\\\A.exe\",\"totalSize\":6000000000,"
            L"\"downloadedSize\":1500000000,\"progress\":\"25.00\",\"progressMax\":\"100\","
            L"\"speed\":\"1.00MB\\/s\",\"leftTime\":\"00:01:02\",\"timestamp\":1700000000123}");
  DownloadEnd end{true, false, L"完成", 10, false};
  EXPECT_EQ(CompleteStatus(id, end),
            L"{\"step\":\"complete\",\"processId\":1234,\"url\":\"http:\\/\\/h\\/a?x=1\","
            L"\"filename\":\"C:\\\\Soft\\\\A.exe\",\"success\":true,\"noUpdate\":false,"
            L"\"message\":\"完成\",\"totalSize\":10,\"isCancel\":false}");
  // A total of 0 gives a plain "0" without decimals, so nothing is divided by zero.
  EXPECT_EQ(ProgressText(0, 0), L"0");
  EXPECT_EQ(ProgressText(1, 3), L"33.33");
  EXPECT_EQ(
      InstallEnd(false, L"安装失败。", L"D:\\x\\Setup.exe", L"/S"),
      L"{\"success\":false,\"message\":\"安装失败。\",\"installFile\":\"D:\\\\x\\\\Setup.exe\","
      L"\"cmdline\":\"\\/S\"}");
  // Unlike in a download status, progress and maximum are numbers here.
  EXPECT_EQ(InstallProgress(L"a.exe", L"", 30),
            L"{\"installFile\":\"a.exe\",\"cmdline\":\"\",\"progress\":30,\"progressMax\":100}");
}

TEST(JobStatus, PublishedStatusesAreReadDefensively) {
  const PublishedStatus good = ReadPublishedStatus(
      L"{\"step\":\"downloading\",\"processId\":77,\"timestamp\":5,\"canAbort\":true}");
  EXPECT_EQ(good.step, L"downloading");
  EXPECT_EQ(good.processId, 77u);
  EXPECT_EQ(good.timestamp, 5);
  // Only "canAbort" changes; the other members keep their values and order.
  EXPECT_EQ(WithoutAbort(L"{\"step\":\"downloading\",\"canAbort\":true}"),
            L"{\"step\":\"downloading\",\"canAbort\":false}");
  // Empty text, script, an array, cut-off JSON, a negative id and an id of the wrong type all read
  // as process 0 instead of failing.
  for (const wchar_t* bad : {L"", L"alert(1)", L"[1]", L"{\"step\":", L"{\"processId\":-5}",
                             L"{\"processId\":\"x\",\"step\":\"complete\"}"}) {
    const PublishedStatus read = ReadPublishedStatus(bad);
    EXPECT_EQ(read.processId, 0u) << bad;
  }
  EXPECT_FALSE(WithoutAbort(L"alert(1)"));
  // Strict up to a zero character, lenient after it: the lenient reading would take process 9
  // and publish a changed status that is no JSON at all.
  const std::wstring cut =
      std::wstring(L"{\"step\":\"complete\",\"processId\":7}") + L'\0' + L",\"processId\":9}";
  EXPECT_EQ(ReadPublishedStatus(cut).processId, 0u);
  EXPECT_EQ(ReadPublishedStatus(cut).step, L"");
  EXPECT_FALSE(WithoutAbort(cut));
  // The two names are blanked, not removed, so a reader still finds every member in its place.
  EXPECT_EQ(
      WithoutNames(L"{\"step\":\"complete\",\"url\":\"u\",\"filename\":\"f\",\"success\":true}"),
      L"{\"step\":\"complete\",\"url\":\"\",\"filename\":\"\",\"success\":true}");
}
