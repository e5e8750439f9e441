// The application-repository binder against the double "KQAppRepo.dll".
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "BinderFixture.h"
#include "Binders/KQAppRepoAPIHelper.h"

namespace {

using binders::TKQAppRepoAPIHelper;
using binders::WideBuf;
using ::testing::ElementsAre;

// The FunParams value has '=' and ';' of its own and is expected back whole, so only the first '='
// on its line parts key from value.
constexpr char kRecords[] =
    "[09730100010000]\r\nVersion=V2.1.1\r\nAppPath=C:\\Apps\\Repo\r\n"
    "FunParams=Main=repo.exe;Exccmd=-fast;\r\n";

TEST(TKQAppRepoAPIHelper, QueriesARecordedApp) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQAppRepo.dll", L"KQAppRepo.dll");
  testing_support::WriteFileBytes(folder.Path() + L"KQAppRepo.records.ini", kRecords);
  TKQAppRepoAPIHelper binder(folder.Root());
  ASSERT_TRUE(binder.Loaded());

  WideBuf version(255), path(500), params(500);
  EXPECT_EQ(binder.QueryAppRepo(L"09730100010000", version, path, params), 0);
  EXPECT_EQ(version.Text(), L"V2.1.1");
  EXPECT_EQ(path.Text(), L"C:\\Apps\\Repo");
  EXPECT_EQ(params.Text(), L"Main=repo.exe;Exccmd=-fast;");

  // Fresh buffers start empty, so the empty text checked after the failed query cannot be left
  // over from the first answer.
  WideBuf none(255), nonePath(500), noneParams(500);
  EXPECT_NE(binder.QueryAppRepo(L"unknown", none, nonePath, noneParams), 0);
  EXPECT_EQ(none.Text(), L"");
  // The unknown id is journaled as well: the binder passes it on, and the failure is answered
  // after the module was asked.
  EXPECT_THAT(folder.Journal(L"KQAppRepo"),
              ElementsAre("QueryAppRepo|09730100010000", "QueryAppRepo|unknown"));
}

// The module fills a buffer that is too small to its end without a terminator: the binder
// reads the text cut short, never beyond the block.
TEST(TKQAppRepoAPIHelper, TextThatFillsTheBufferIsReadZeroTerminated) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQAppRepo.dll", L"KQAppRepo.dll");
  testing_support::WriteFileBytes(folder.Path() + L"KQAppRepo.records.ini", kRecords);
  TKQAppRepoAPIHelper binder(folder.Root());
  // Sizes count characters, and the last one goes to the terminator: of "V2.1.1" a buffer of 4
  // keeps "V2.", and of "C:\Apps\Repo" a buffer of 6 keeps "C:\Ap". The call still answers 0, so a
  // cut text is not reported as an error.
  WideBuf version(4), path(6), params(500);
  ASSERT_EQ(binder.QueryAppRepo(L"09730100010000", version, path, params), 0);
  EXPECT_EQ(version.Text(), L"V2.");
  EXPECT_EQ(path.Text(), L"C:\\Ap");
}

TEST(TKQAppRepoAPIHelper, InstallsUpdatesAndKeepsExtensionValues) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQAppRepo.dll", L"KQAppRepo.dll");
  TKQAppRepoAPIHelper binder(folder.Root());
  WideBuf params(500);
  // The calls below build on each other: each works on the P1 record as the calls before it left
  // it, so their order matters.
  EXPECT_EQ(binder.InstallAppToRepo(L"P1", L"V1.0.0", L"C:\\P1", params), 0);
  EXPECT_EQ(binder.UpdateAppRepo(L"P1", L"V1.0.1", L"C:\\P1"), 0);
  EXPECT_EQ(binder.SetAppRepoExt(L"P1", L"Channel", L"beta"), 0);

  std::uint32_t count = 0;
  EXPECT_EQ(binder.GetAppRepoExtCount(L"P1", count), 0);
  EXPECT_EQ(count, 1u);
  WideBuf key(64), value(64), single(64), pids(255);
  // The index counts from zero: with a count of 1, index 0 is the one extension value there is.
  EXPECT_EQ(binder.GetAppRepoExtA(L"P1", 0, key, value), 0);
  EXPECT_EQ(key.Text() + L"=" + value.Text(), L"Channel=beta");
  EXPECT_EQ(binder.GetAppRepoExt(L"P1", L"Channel", single), 0);
  EXPECT_EQ(single.Text(), L"beta");
  EXPECT_EQ(binder.GetAppRepoPIDList(pids), 0);
  // No records file was written to this folder, so P1 is the whole list.
  EXPECT_EQ(pids.Text(), L"P1");
  EXPECT_EQ(binder.DeleteAppRepoExt(L"P1", L"Channel"), 0);
  EXPECT_EQ(binder.DeleteAppRepo(L"P1"), 0);

  WideBuf v(255), p(500), f(500);
  // The record is gone after DeleteAppRepo, so the same id that was installed above is now
  // refused.
  EXPECT_NE(binder.QueryAppRepo(L"P1", v, p, f), 0);
  // Nine successful calls and the refused query make ten lines, so each operation reached the
  // module exactly once.
  EXPECT_EQ(folder.Journal(L"KQAppRepo").size(), 10u);
}

// A missing export answers -1 for its own operation only; a missing module for every one.
TEST(TKQAppRepoAPIHelper, MissingExportOrModuleAnswersMinusOne) {
  binders_test::ServiceFolder folder;
  // The double without the export is installed under the regular module name, the one the binder
  // looks for.
  folder.Install(L"KQAppRepo_NoExtA.dll", L"KQAppRepo.dll");
  testing_support::WriteFileBytes(folder.Path() + L"KQAppRepo.records.ini", kRecords);
  TKQAppRepoAPIHelper partial(folder.Root());
  WideBuf key(64), value(64), v(255), p(500), f(500);
  EXPECT_EQ(partial.GetAppRepoExtA(L"09730100010000", 0, key, value), -1);
  EXPECT_EQ(partial.QueryAppRepo(L"09730100010000", v, p, f), 0);
  // GetAppRepoExtA left no line: its -1 came from the binder without a call into the module.
  EXPECT_THAT(folder.Journal(L"KQAppRepo"), ElementsAre("QueryAppRepo|09730100010000"));

  binders_test::ServiceFolder empty(L"empty");
  // Nothing is installed in this folder, so the binder is built without a module and must still
  // answer its calls.
  TKQAppRepoAPIHelper missing(empty.Root());
  EXPECT_FALSE(missing.Loaded());
  std::uint32_t count = 7;
  EXPECT_EQ(missing.QueryAppRepo(L"09730100010000", v, p, f), -1);
  EXPECT_EQ(missing.GetAppRepoExtCount(L"x", count), -1);
  EXPECT_EQ(missing.DeleteAppRepo(L"x"), -1);
}

}  // namespace
