// Routing of page calls to business actions: names, queuing on the action worker, the lazily
// made business objects and the libraries named after a namespace.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "framework/Corvane.h"

namespace {

using ::testing::ElementsAre;
using velmont_test::ActionsFixture;
using velmont_test::FrameWindow;

std::size_t CountLines(const std::vector<std::string>& journal, const std::string& prefix) {
  return std::size_t(std::count_if(journal.begin(), journal.end(),
                                   [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(ActionRouting, NamesAreMatchedExactly) {
  ActionsFixture f;
  ASSERT_TRUE(velmont::framework::Corvane().SetControlParams("DyncConfig", "DyncParams",
                                                             "ProductCode", "P-100"));
  const struct {
    const char* name;
    int result;
  } cases[] = {{"app.appId", 1}, {"app.AppId", 0},    {"APP.appId", 0}, {"appId", 0},
               {"app.", 0},      {"nosuch.appId", 0}, {"app.nosuch", 0}};
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(f.Call(c.name, 0, nullptr, {}, &value), c.result) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(value, "P-100");
    }
  }
  // A page calling InitEnvironment runs it but gets no answer.
  EXPECT_EQ(f.Call("app.InitEnvironment", 0, nullptr, {}), 0);
}

TEST(ActionRouting, AsynchronousActionAnswersTheFrameLaterOrRunsAtOnceWithoutCallback) {
  ActionsFixture f;
  FrameWindow frame;
  EXPECT_EQ(f.Call("app.login", 7, frame.Handle(), {R"({"loginName":"alice","password":"pw-1"})"}),
            2);
  ASSERT_TRUE(frame.WaitForResults(1));
  EXPECT_EQ(frame.Results()[0].callerNo, 7);
  EXPECT_EQ(frame.Results()[0].text, win::WideToAnsi(L"{\"Logined\":true,\"Msg\":\"登录成功\"}"));

  std::string value;
  EXPECT_EQ(f.Call("app.login", 0, frame.Handle(), {R"({"loginName":"alice","password":"pw-1"})"},
                   &value),
            1);
  EXPECT_EQ(value, win::WideToAnsi(L"{\"Logined\":true,\"Msg\":\"登录成功\"}"));
  EXPECT_EQ(CountLines(f.folder.Journal(L"KQAccount"), "SignIn|alice"), 2u);
}

// Threads that make the first calls of a namespace at once get one business object, set up by
// one InitEnvironment.
TEST(ActionRouting, BusinessObjectIsMadeAndInitialisedOnce) {
  ActionsFixture f;
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { f.Sync("app.appver"); });
  for (auto& t : callers) t.join();
  f.Sync("app.appmac");
  const auto journal = f.folder.Journal(L"KQAccount");
  EXPECT_EQ(CountLines(journal, "SetAppId|VelmontTest"), 1u);
  EXPECT_EQ(CountLines(journal, "Initialize|"), 1u);
}

class GateFolder {
 public:
  explicit GateFolder(const velmont_test::ProgramFolder& folder) {
    EXPECT_TRUE(::CopyFileW((testing_support::ExeDir() + L"velmont_gate.dll").c_str(),
                            (folder / L"gate.dll").c_str(), FALSE));
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    gate_.reset(::CreateEventW(nullptr, TRUE, FALSE, (L"VelmontGate-" + pid).c_str()));
    entered_.reset(::CreateEventW(nullptr, TRUE, FALSE, (L"VelmontGateEntered-" + pid).c_str()));
  }
  // The worker is inside gate.Wait.
  bool WaitEntered() { return ::WaitForSingleObject(entered_.get(), 60000) == WAIT_OBJECT_0; }
  void Open() { ::SetEvent(gate_.get()); }

 private:
  win::UniqueHandle gate_, entered_;
};

// Tasks queued while the worker is busy run newest first. A library beside the program named
// after the namespace takes the calls (through app.DllFun, an asynchronous action).
TEST(ActionRouting, QueuedTasksRunNewestFirstThroughANamespaceLibrary) {
  ActionsFixture f;
  GateFolder gate(f.folder);
  FrameWindow frame;
  ASSERT_EQ(f.Call("gate.Wait", 1, frame.Handle(), {}), 2);
  ASSERT_TRUE(gate.WaitEntered());
  for (int caller : {2, 3, 4}) {
    ASSERT_EQ(f.Call("gate.Echo", caller, frame.Handle(), {"echo" + std::to_string(caller)}), 2);
  }
  gate.Open();
  ASSERT_TRUE(frame.WaitForResults(4));
  std::vector<std::string> order;
  for (const auto& r : frame.Results()) order.push_back(std::to_string(r.callerNo) + "=" + r.text);
  EXPECT_THAT(order, ElementsAre("1=gate", "4=echo4", "3=echo3", "2=echo2"));
}

// A library named sys.dll takes the calls of the registered namespace sys; a namespace that is
// not a plain name never names a library, wherever the file lies.
TEST(ActionRouting, NamespaceLibraryIsOnlyAPlainNameBesideTheProgram) {
  ActionsFixture f;
  ASSERT_TRUE(::CopyFileW((testing_support::ExeDir() + L"velmont_gate.dll").c_str(),
                          (f.folder / L"sys.dll").c_str(), FALSE));
  EXPECT_EQ(f.Sync("sys.Echo", {"from-library"}), "from-library");
  // A function of the library that faults ends only its own call.
  EXPECT_EQ(f.Sync("sys.Fault", {}), "");
  EXPECT_EQ(f.Sync("sys.Echo", {"after-fault"}), "after-fault");

  const std::wstring outside = L"C:\\velmontlib" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(outside.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileW((testing_support::ExeDir() + L"velmont_gate.dll").c_str(),
                          (outside + L"evil.dll").c_str(), FALSE));
  const std::string absolute = win::WideToAnsi(outside + L"evil") + ".Echo";
  EXPECT_EQ(f.Call(absolute, 0, nullptr, {"x"}), 0);
  EXPECT_EQ(::GetModuleHandleW((outside + L"evil.dll").c_str()), nullptr);
  ::DeleteFileW((outside + L"evil.dll").c_str());
  ::RemoveDirectoryW(outside.c_str());
}

}  // namespace
