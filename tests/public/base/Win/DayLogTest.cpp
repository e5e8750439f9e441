/*
 * Writes log lines through the win functions, then reads the day's file back as raw bytes and
 * checks names, stamps, order and purging. The log folder lies beside the running program, so
 * tests that need a private one copy the program into a ScratchDir and start a DISABLED_ test
 * there as a child process. The parent prepares files before the child runs and inspects what is
 * left after it ends. The other tests use the shared folder and keep their lines apart by process
 * id.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

// The local time is converted as if it were UTC, both ways, so no time zone shift creeps in.
// FILETIME counts 100 ns steps, so one day is 864,000,000,000 of them, and month ends come out
// right: one day before 1 March is the last of February.
std::wstring DateBefore(unsigned days) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  FILETIME ft;
  ::SystemTimeToFileTime(&now, &ft);
  ULARGE_INTEGER v{{ft.dwLowDateTime, ft.dwHighDateTime}};
  v.QuadPart -= ULONGLONG(days) * 24 * 3600 * 10000000ULL;
  ft = {v.LowPart, v.HighPart};
  SYSTEMTIME t;
  ::FileTimeToSystemTime(&ft, &t);
  wchar_t buf[16];
  swprintf(buf, 16, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
  return buf;
}

std::wstring UniqueTag() { return L"T" + std::to_wstring(::GetCurrentProcessId()); }

// After the loop, start stands just past the last CR LF, so it equals the size only if nothing
// follows. For "a", CR LF, "b" it is 3 against a size of 4: the check fails and b is not returned.
// Empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the file must end with CR LF";
  return lines;
}

}  // namespace

TEST(DayLog, WritesStampedLinesToTheTaggedFileOfToday) {
  const std::wstring tag = UniqueTag();
  const std::wstring file = win::DayLogFile(tag, DateBefore(0));
  win::WriteLogMsgTo("first", tag);
  win::WriteLogMsgW(L"\u5f53\u524d\u8fdb\u7a0b",
                    tag);  // Chinese text lands in the system code page
  const auto lines = Lines(ReadFileBytes(file));
  ASSERT_EQ(lines.size(), 2u);
  const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}: )");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_search(line, stamp)) << line;
  // The stamp takes 25 characters: 10 for the date, a space, 12 for the time with milliseconds,
  // then a colon and a space.
  EXPECT_EQ(lines[0].substr(25), "first");
  EXPECT_EQ(lines[1].substr(25), win::WideToAnsi(L"\u5f53\u524d\u8fdb\u7a0b"));
  EXPECT_EQ(::GetACP(), 936u) << "the tests run under the Chinese locale";
  EXPECT_EQ(file, win::GetModuleDir() + L"Temp\\Quillon_" + tag + L"[" + DateBefore(0) + L"].log");
  ::DeleteFileW(file.c_str());
}

// Lines written together stand one after the other, each stamped as a line of its own, in the
// untagged file (which other test programs write as well).
TEST(DayLog, LinesWrittenTogetherFollowEachOtherInTheUntaggedFile) {
  const std::string first = "together-1-" + std::to_string(::GetCurrentProcessId());
  const std::string second = "together-2-" + std::to_string(::GetCurrentProcessId());
  win::WriteLogMsgs({first, second});
  const auto lines = Lines(ReadFileBytes(win::DayLogFile(L"", DateBefore(0))));
  const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}: )");
  const auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.ends_with(": " + first); });
  ASSERT_NE(at, lines.end());
  // Must hold before the next line is read. Finding second directly after first shows that no
  // other program's line came between them.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_TRUE(std::regex_search(*at, stamp)) << *at;
  EXPECT_TRUE(std::regex_search(*(at + 1), stamp)) << *(at + 1);
  EXPECT_EQ((at + 1)->substr(25), second);
}

TEST(DayLog, ProcessTimesLineCarriesElapsedAndDelta) {
  const std::wstring file = win::DayLogFile(L"", DateBefore(0));
  // Process ids come back in later runs, and the day's file keeps their lines: add the time.
  const std::string text0 = "timing-" + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount64());
  win::LogWithProcessTimes(text0);
  win::LogWithProcessTimes(text0);
  // Matches an ending such as [RT:00.15s,] 0ms. The text in front holds just letters, digits and
  // hyphens, so it needs no escaping in the pattern.
  const std::regex line(text0 + R"(\[RT:\d{2,}\.\d{2,3}s,\] \d+ms\r\n)");
  const std::string text = ReadFileBytes(file);
  EXPECT_EQ(
      std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()),
      2);
}

// Runs in a copy of the test program inside a scratch folder, so its day-log folder is private.
TEST(DayLog, DISABLED_ChildPurgesOnlyOnFirstCall) {
  const std::wstring tag = L"P";
  win::WriteLogMsgTo("first", tag);
  // A later call of the same process purges nothing.
  const std::wstring again = win::DayLogFile(tag, DateBefore(8));
  // Day 8 lies in the purged range, but the file is made after the first call has done its purge,
  // so the second call has to leave it alone.
  WriteFileBytes(again, "x");
  win::WriteLogMsgTo("second", tag);
  ASSERT_TRUE(win::FileExists(again));
}

TEST(DayLog, FirstCallPurgesDaysSevenToFourteenOfItsTagOnly) {
  ScratchDir dir;
  const std::wstring temp = dir.path() + L"Temp\\";
  win::CreateFolderTree(temp);
  auto name = [&](const wchar_t* tag, unsigned days) {
    return temp + L"Quillon_" + tag + L"[" + DateBefore(days) + L"].log";
  };
  // Reaches two days past the purged range on both sides, so a limit that is off by one shows: 6
  // and 15 must stay, 7 and 14 must go.
  for (unsigned d = 5; d <= 16; ++d) WriteFileBytes(name(L"P", d), "old");
  WriteFileBytes(name(L"", 10), "other tag");
  WriteFileBytes(name(L"Scheme", 7), "other tag");

  ChildOptions child;
  child.exeCopyDir = dir.path();
  ASSERT_EQ(RunTestInChild("DayLog.DISABLED_ChildPurgesOnlyOnFirstCall", child), 0u);

  for (unsigned d = 5; d <= 16; ++d) {
    const bool purged = d >= 7 && d <= 14 && d != 8;  // day 8 was written again afterwards
    EXPECT_EQ(win::FileExists(name(L"P", d)), !purged) << "day " << d;
  }
  EXPECT_TRUE(win::FileExists(name(L"", 10)));
  EXPECT_TRUE(win::FileExists(name(L"Scheme", 7)));
}

// No file is held between lines: the log can be deleted (or moved) at any time, and the next line
// makes it again.
TEST(DayLog, NoOneHoldsTheFileBetweenLines) {
  const std::wstring tag = UniqueTag() + L"H";
  const std::wstring file = win::DayLogFile(tag, DateBefore(0));
  win::WriteLogMsgTo("one", tag);
  // The move fails if the file is still open without shared deletion. With the moved file deleted
  // too, the single line found later can only come from a newly made file.
  ASSERT_TRUE(::MoveFileW(file.c_str(), (file + L".moved").c_str()));
  ASSERT_TRUE(::DeleteFileW((file + L".moved").c_str()));
  win::WriteLogMsgTo("two", tag);
  const auto lines = Lines(ReadFileBytes(file));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(25), "two");
  EXPECT_TRUE(::DeleteFileW(file.c_str()));
}

TEST(DayLog, DISABLED_ChildWritesAfterTempFolderIsDeleted) {
  ASSERT_TRUE(win::FolderExists(win::DayLogFolder())) << "made when the module loads";
  win::DeleteFolderTree(win::DayLogFolder());
  ASSERT_FALSE(win::FolderExists(win::DayLogFolder()));
  win::WriteLogMsgTo("after delete", L"R");
}

TEST(DayLog, TempFolderDeletedWhileRunningIsMadeAgain) {
  ScratchDir dir;
  ChildOptions child;
  child.exeCopyDir = dir.path();
  ASSERT_EQ(RunTestInChild("DayLog.DISABLED_ChildWritesAfterTempFolderIsDeleted", child), 0u);
  const std::string text =
      ReadFileBytes(dir.path() + L"Temp\\Quillon_R[" + DateBefore(0) + L"].log");
  // Searching from the stamp's colon to the CR LF proves a whole line, not just the words.
  EXPECT_NE(text.find(": after delete\r\n"), std::string::npos);
}

TEST(DayLog, DISABLED_ChildAppendsManyLines) {
  const std::string who = win::WideToAnsi(EnvVar(L"DAYLOG_WRITER"));
  auto write = [&](int thread) {
    for (int i = 0; i < 300; ++i) {
      win::WriteLogMsgTo(who + "/" + std::to_string(thread) + "/" + std::to_string(i), L"M");
    }
  };
  std::thread other(write, 1);
  write(0);
  // The join has to come before the end of the test: the thread uses write and who by reference,
  // and destroying a running std::thread ends the process.
  other.join();
}

// Several processes, each with two threads, append to one day's file at the same time.
TEST(DayLog, ConcurrentWritersInSeveralProcessesLoseNoLine) {
  ScratchDir dir;
  constexpr int kProcesses = 4;
  std::vector<HANDLE> children;
  for (int p = 0; p < kProcesses; ++p) {
    ChildOptions child;
    child.exeCopyDir = dir.path();
    child.env = {{L"DAYLOG_WRITER", L"p" + std::to_wstring(p)}};
    // All children are started before the first wait, so that their writes can overlap.
    HANDLE h = StartTestInChild("DayLog.DISABLED_ChildAppendsManyLines", child);
    ASSERT_NE(h, nullptr);
    children.push_back(h);
  }
  for (HANDLE h : children) {
    EXPECT_EQ(WaitForChild(h, "DayLog.DISABLED_ChildAppendsManyLines", 120000), 0u);
    ::CloseHandle(h);
  }
  const auto lines =
      Lines(ReadFileBytes(dir.path() + L"Temp\\Quillon_M[" + DateBefore(0) + L"].log"));
  std::set<std::string> seen;
  for (const auto& line : lines) {
    ASSERT_GT(line.size(), 25u);
    seen.insert(line.substr(25));
  }
  // 4 processes with 2 threads of 300 lines make 2400. The count rules out extra or torn lines,
  // and the loops below look up each expected text, from p0/0/0 to p3/1/299, so a lost line cannot
  // be hidden by a doubled one.
  EXPECT_EQ(lines.size(), size_t(kProcesses * 2 * 300));
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < 2; ++t) {
      for (int i = 0; i < 300; ++i) {
        const std::string text =
            "p" + std::to_string(p) + "/" + std::to_string(t) + "/" + std::to_string(i);
        ASSERT_TRUE(seen.count(text)) << text;
      }
    }
  }
}
