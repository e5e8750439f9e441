// The configuration and context exports, called as a host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HostFolder.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "support/TestSupport.h"

using shell_test::CorvaneLib;
using testing_support::ExeDir;

namespace {

// Added to names so that they differ from one test process to another.
std::string Pid() { return std::to_string(::GetCurrentProcessId()); }

// GetControlParams into a buffer of the host's size: {result, text}.
std::pair<int, std::string> Get(const CorvaneLib& lib, const char* config, const char* section,
                                const char* key, const char* def = "<default>") {
  // GetControlParams is given no buffer length, so the caller must always provide the full size.
  // The marker text shows whether the call wrote anything at all, which separates an untouched
  // buffer from an empty value.
  std::vector<char> buf(corvane::kControlParamsBufferSize, '\0');
  std::strcpy(buf.data(), "<untouched>");
  const int r = lib.GetControlParams(config, section, key, def, buf.data());
  return {r, buf.data()};
}

using Answer = std::pair<int, std::string>;

}  // namespace

// The checks run in a child process whose executable is copied into the scratch folder, so that
// ExeDir() and $(AppDir) lead to the files prepared here. The DISABLED_ prefix keeps the child's
// part out of a normal run.
TEST(ShellExports, ConfigurationsInMemoryIniAndJsonFiles) {
  testing_support::ScratchDir scratch;
  ASSERT_TRUE(
      ::CopyFileW((ExeDir() + L"Corvane.dll").c_str(), (scratch / L"Corvane.dll").c_str(), FALSE));
  const std::string json =
      R"({"System":{"Root":"$(AppDir)web","Name":"中文"},"Net":{"Mac":"file"}})";
  ASSERT_TRUE(testing_support::WriteFileBytes(scratch / L"c.CFG", json));
  ASSERT_TRUE(
      testing_support::WriteFileBytes(scratch / L"user.ini", "[Main]\r\nPath=$(AppDir)x\r\n"));
  // Twice: a value written to a JSON configuration lives only as long as its process.
  for (int run = 0; run < 2; ++run) {
    ::DeleteFileW((scratch / L"late.ini").c_str());
    // late.ini is removed before each round because the child creates it and also checks that it
    // is missing at first.
    EXPECT_EQ(testing_support::RunTestInChild("ShellExports.DISABLED_ConfigurationsInChild",
                                              {.exeCopyDir = scratch.path()}),
              0u);
  }
  // The child changed Net/Mac through SetControlParams; identical bytes prove that the change
  // never reached the file.
  EXPECT_EQ(testing_support::ReadFileBytes(scratch / L"c.CFG"), json);
}

// The child's part of the test above. It relies on the files the parent placed beside the
// executable, and its steps build on each other, so their order must be kept.
TEST(ShellExports, DISABLED_ConfigurationsInChild) {
  CorvaneLib lib(ExeDir() + L"Corvane.dll");
  const std::string dir = win::WideToAnsi(ExeDir());
  // The manifest ties three configuration names to files. late.ini does not exist at this point,
  // and InitWebCore must still succeed.
  ASSERT_EQ(lib.InitWebCore(nullptr, 0, ::GetModuleHandleW(nullptr),
                            R"({"configs":{"user":"$(AppDir)user.ini","json":"$(AppDir)c.CFG",
                                           "late":"$(AppDir)late.ini"}})"),
            1);

  // Unknown configurations leave the buffer alone; names are compared exactly.
  EXPECT_EQ(Get(lib, "nope", "s", "k"), Answer(0, "<untouched>"));
  EXPECT_EQ(Get(lib, "quillon", "System", "Core"), Answer(0, "<untouched>"));
  // Unlike the configuration name, section and key are found regardless of case.
  EXPECT_EQ(Get(lib, "Quillon", "SYSTEM", "core"), Answer(1, "CEF"));

  // Memory: created by the first write, values kept exactly.
  EXPECT_EQ(lib.SetControlParams("mem", "Sec", "Key", "$(AppDir)m"), 1);
  EXPECT_EQ(Get(lib, "mem", "sec", "KEY"), Answer(1, "$(AppDir)m"));
  // A known configuration without the key returns 1 and copies the default, whereas an unknown
  // configuration returns 0 and copies nothing.
  EXPECT_EQ(Get(lib, "mem", "sec", "other"), Answer(1, "<default>"));

  // JSON: macros replaced once at load; writes stay in memory.
  EXPECT_EQ(Get(lib, "json", "system", "ROOT"), Answer(1, dir + "web"));
  EXPECT_EQ(Get(lib, "json", "System", "Name"), Answer(1, win::WideToAnsi(L"中文")));
  // In the second round this read also shows that the value written by the first child is gone.
  EXPECT_EQ(Get(lib, "json", "Net", "Mac"), Answer(1, "file"));
  EXPECT_EQ(lib.SetControlParams("json", "NET", "MAC", "in memory"), 1);
  EXPECT_EQ(Get(lib, "json", "net", "mac"), Answer(1, "in memory"));

  // INI: read and written on disk, macros replaced at every read.
  EXPECT_EQ(Get(lib, "user", "main", "PATH"), Answer(1, dir + "x"));
  EXPECT_EQ(lib.SetControlParams("user", "Main", "New", "$(AppDir)v"), 1);
  // The macro goes to disk unexpanded; the read that follows gives the folder in its place.
  EXPECT_NE(testing_support::ReadFileBytes(ExeDir() + L"user.ini").find("New=$(AppDir)v"),
            std::string::npos);
  EXPECT_EQ(Get(lib, "user", "Main", "New"), Answer(1, dir + "v"));
  // An INI value needs a section name, so an empty one is refused with 0.
  EXPECT_EQ(lib.SetControlParams("user", "", "k", "v"), 0);

  // A missing INI file: reads give the default and create nothing; a write creates it.
  EXPECT_EQ(Get(lib, "late", "s", "k", "dflt"), Answer(1, "dflt"));
  // This check has to stand between the read and the write to tell which of them creates the file.
  EXPECT_FALSE(win::FileExists(ExeDir() + L"late.ini"));
  EXPECT_EQ(lib.SetControlParams("late", "s", "k", "v"), 1);
  EXPECT_TRUE(win::FileExists(ExeDir() + L"late.ini"));
}

// The limit counts the terminator, so at most limit - 1 bytes of text arrive. In the third case
// limit - 2 bytes are followed by a two-byte character: copying limit - 1 would keep only its
// first half, so the copy stops at limit - 2.
TEST(ShellExports, GetControlParamsCopiesAtMostFiveMebibytes) {
  CorvaneLib lib(ExeDir() + L"Corvane.dll");
  const size_t limit = corvane::kControlParamsBufferSize;  // terminator included
  const std::string config = "big" + Pid();
  const std::string wide = win::WideToAnsi(L"中");
  // The third case needs an ANSI code page in which this character takes two bytes; with any other
  // the test stops here.
  ASSERT_EQ(wide.size(), 2u);
  struct Case {
    std::string value;
    size_t copied;
  } cases[] = {
      {std::string(limit - 1, 'a'), limit - 1},
      {std::string(limit + 100, 'b'), limit - 1},
      // A double-byte character across the limit is left out whole.
      {std::string(limit - 2, 'c') + wide + "tail", limit - 2},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(lib.SetControlParams(config.c_str(), "s", "k", c.value.c_str()), 1);
    // The buffer is 64 bytes longer than the limit and filled with 0x7f, so a write past the limit
    // shows up in the loop below.
    std::vector<char> buf(limit + 64, '\x7f');
    ASSERT_EQ(lib.GetControlParams(config.c_str(), "s", "k", "", buf.data()), 1);
    EXPECT_EQ(std::strlen(buf.data()), c.copied);
    EXPECT_EQ(std::memcmp(buf.data(), c.value.data(), c.copied), 0);
    for (size_t i = limit; i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x7f') << i;
  }
}

// The two integers serve only as distinct addresses. A second registration under the same name
// returns 0 and leaves the first pointer in place.
TEST(ShellExports, ContextsAreRegisteredOnceAndFoundByExactName) {
  CorvaneLib lib(ExeDir() + L"Corvane.dll");
  const std::string name = "VeskContext" + Pid();
  int first = 0, second = 0;
  EXPECT_EQ(lib.GetContext(name.c_str()), nullptr);
  EXPECT_EQ(lib.RegContext(name.c_str(), &first), 1);
  EXPECT_EQ(lib.RegContext(name.c_str(), &second), 0);
  EXPECT_EQ(lib.GetContext(name.c_str()), &first);
  EXPECT_EQ(lib.GetContext(("vESKcONTEXT" + Pid()).c_str()), nullptr);
  EXPECT_EQ(lib.UnRegContext(name.c_str(), &second), 1);  // the pointer is not compared
  EXPECT_EQ(lib.GetContext(name.c_str()), nullptr);
  // The name was already removed by the previous call, so there is nothing left to unregister.
  EXPECT_EQ(lib.UnRegContext(name.c_str(), &first), 0);
}

// The interfaces are handed out through pointers to pointers, and each one obtained is released
// again by the test.
TEST(ShellExports, GetAppContextHoldsTheDefaultsOfNewWindows) {
  CorvaneLib lib(ExeDir() + L"Corvane.dll");
  IAppContext* context = nullptr;
  lib.GetAppContext(&context);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->CallerNO(), 0);
  EXPECT_EQ(context->WebID(), nullptr);
  IControlParamsInf* params = nullptr;
  context->ControlParams(&params);
  ASSERT_NE(params, nullptr);
  struct Default {
    const char *key, *value;
  } defaults[] = {{"OpenMode", "3"},        {"HideHeadBar", "0"},      {"HideBoard", "0"},
                  {"HidePageControl", "0"}, {"HideToolBar", "0"},      {"Fixed", "0"},
                  {"HideWebBoarder", "1"},  {"HideActionButton", "0"}, {"NeedShow", "-1"},
                  {"Width", "1000"},        {"Height", "700"}};
  for (const auto& d : defaults) EXPECT_STREQ(params->GetParamValue(d.key), d.value) << d.key;
  // The count equals the number of rows above, so a default added to the library must be added
  // there too. Valid indexes run from 0 to 10, which makes 11 the first one outside.
  EXPECT_EQ(params->GetKeyCount(), 11);
  // The index error reaches the host as its own type.
  EXPECT_THROW(params->GetKey(11), corvane::EContextIndexError);
  IJsCallerInf* caller = nullptr;
  context->JsCaller(&caller);
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(caller->FunCount(), 0);
  EXPECT_STREQ(caller->GetRetData(), "");
  caller->Release();
  params->Release();
  // A result of 0 shows that this was the last reference and that neither inner object still holds
  // one.
  EXPECT_EQ(context->Release(), 0u);
}
