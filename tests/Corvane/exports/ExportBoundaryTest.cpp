// Every export of the library called as a careless or hostile host would call it: with null
// pointers, and with garbage where the contract follows no pointer (handles that are no window,
// unknown names, out-of-range numbers and Booleans, texts that are no URL). The process survives
// and every answer is the contract's: 0, false or empty; a window only where the export makes
// one. Interface pointers are only given as null: a pointer to junk would be followed by
// contract, which no boundary can make safe.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "Win/Handle.h"
#include "corvane/CorvaneApi.h"
#include "support/TestSupport.h"

namespace {

const HWND kNoWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF0000));
const HINSTANCE kNoModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7FFE0000));
void* const kJunk = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7FFD0000));
const char kGarbageText[] = "\xFF\xFE{[ no \"json\", no url \x81";
const corvane::TProcWebBrowserEventEx kNoHandler{};
// A handler that carries a receiver but no code: the library must never call it.
const corvane::TProcWebBrowserEventEx kDataOnlyHandler{nullptr, kJunk};

class Library {
 public:
  Library() : dll_(::LoadLibraryW((testing_support::ExeDir() + L"Corvane.dll").c_str())) {}
  bool Loaded() const { return bool(dll_); }
  template <typename F>
  F* Get(const char* name) const {
    return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(dll_.get(), name)));
  }

 private:
  win::UniqueModule dll_;
};
#define EXPORT(lib, name) (lib).Get<decltype(name)>(#name)

// Ends a modal window or a message loop the call is about to run, then takes the quit message
// the loop posts again for an outer loop.
template <typename F>
auto WithQuitPosted(F&& call) {
  ::PostQuitMessage(0);
  auto result = call();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return result;
}

}  // namespace

TEST(ExportBoundary, DISABLED_ChildCallsEveryExportWithNullAndGarbage) {
  Library lib;
  ASSERT_TRUE(lib.Loaded());
  ASSERT_FALSE(::IsWindow(kNoWindow));

  // Start-up and the application window.
  EXPORT(lib, WriteLog)(nullptr);
  EXPORT(lib, WriteLog)(kGarbageText);
  EXPECT_EQ(EXPORT(lib, InitWebCore)(nullptr, 0, nullptr, nullptr), 1);
  const HWND frameworkMain = EXPORT(lib, GetMainHandle)();
  EXPECT_TRUE(::IsWindow(frameworkMain));
  EXPECT_EQ(EXPORT(lib, InitWebCore)(kNoWindow, 0xFF, kNoModule, ""), 1);
  EXPECT_EQ(EXPORT(lib, GetMainHandle)(), frameworkMain);
  const HWND app = EXPORT(lib, InitApplication)(nullptr, nullptr);
  EXPECT_TRUE(::IsWindow(app));
  EXPECT_EQ(EXPORT(lib, InitApplication)(kNoWindow, kNoModule), app)
      << "a handle that is no window is not adopted as the application window";
  // The host's real window, adopted after the start-up, keeps the library's windows alive.
  const HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
  EXPECT_EQ(EXPORT(lib, InitApplication)(host, nullptr), host);
  EXPECT_EQ(EXPORT(lib, GetMainHandle)(), frameworkMain);
  EXPECT_TRUE(::IsWindow(frameworkMain));

  // Contexts: a null name is the empty name.
  EXPECT_EQ(EXPORT(lib, GetContext)(nullptr), nullptr);
  EXPECT_EQ(EXPORT(lib, GetContext)(kGarbageText), nullptr);
  EXPECT_EQ(EXPORT(lib, UnRegContext)(nullptr, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, RegContext)(kGarbageText, kJunk), 1);
  EXPECT_EQ(EXPORT(lib, RegContext)(kGarbageText, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, GetContext)(kGarbageText), kJunk);
  EXPECT_EQ(EXPORT(lib, UnRegContext)(kGarbageText, kJunk), 1);
  EXPECT_EQ(EXPORT(lib, UnRegContext)(kGarbageText, kJunk), 0);

  // Configurations: a missing one answers 0 and leaves the buffer alone; a null buffer is skipped.
  std::string buffer(64, 'x');
  EXPECT_EQ(EXPORT(lib, GetControlParams)(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, GetControlParams)(kGarbageText, kGarbageText, kGarbageText, kGarbageText,
                                          buffer.data()),
            0);
  EXPECT_EQ(buffer, std::string(64, 'x'));
  EXPECT_EQ(EXPORT(lib, GetControlParams)("Quillon", nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(EXPORT(lib, SetControlParams)(nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(EXPORT(lib, SetControlParams)(kGarbageText, kGarbageText, kGarbageText, kGarbageText),
            1);
  EXPORT(lib, GetAppContext)(nullptr);

  // The update exports without start-up parameters: the thread starts all the same; the texts
  // come from the manifest step (no manifest: no product, the program's version, area 0).
  EXPECT_EQ(EXPORT(lib, UpdateApp)(INT_MIN, -1), 1);
  EXPORT(lib, GetUpdateRequestInfo)(nullptr, nullptr, nullptr, -1);
  char product[16] = "x", version[16] = "x", area[16] = "x";
  EXPORT(lib, GetUpdateRequestInfo)(product, version, area, INT_MAX);
  EXPECT_STREQ(product, "");
  EXPECT_EQ(std::string(version).substr(0, 2), "=V") << version;
  EXPECT_STREQ(area, "10000000000");
  std::string response = "x";
  EXPECT_EQ(EXPORT(lib, UrlRequest)(nullptr, 0, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, UrlRequest)(kGarbageText, INT_MIN, &response), 0);
  EXPECT_EQ(EXPORT(lib, CallRegisterFun)(nullptr, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, CallRegisterFun)(kGarbageText, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, CallRegisterFunSim)(nullptr, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, CallRegisterFunSim)(kGarbageText, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, NativeLoadResource)(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EXPORT(lib, NativeResourceRequire)(nullptr, nullptr, nullptr), 0);

  // Windows: each export that makes one makes it.
  EXPECT_TRUE(
      ::IsWindow(EXPORT(lib, GetWebCoreFormEx)(nullptr, nullptr, 0, nullptr, kNoHandler, nullptr)));
  EXPECT_TRUE(::IsWindow(EXPORT(lib, GetWebCoreFormEx)(kNoWindow, kJunk, 0xFF, kGarbageText,
                                                       kDataOnlyHandler, nullptr)));
  EXPECT_TRUE(::IsWindow(EXPORT(lib, InitMainForm)(0, nullptr, kNoHandler, nullptr)));
  EXPECT_TRUE(::IsWindow(EXPORT(lib, InitMainForm)(0xFF, kJunk, kDataOnlyHandler, kJunk)));
  EXPECT_TRUE(
      ::IsWindow(EXPORT(lib, GetWebCoreForm)(nullptr, nullptr, 0, nullptr, kNoHandler, nullptr)));
  EXPECT_TRUE(::IsWindow(EXPORT(lib, GetWebCoreForm)(kNoWindow, kJunk, 0xFF, kGarbageText,
                                                     kDataOnlyHandler, nullptr)));
  EXPECT_EQ(WithQuitPosted([&] {
              return EXPORT(lib, FormShowModal)(nullptr, 0, nullptr, kNoHandler, nullptr);
            }),
            2);
  EXPECT_EQ(WithQuitPosted([&] {
              return EXPORT(lib, FormShowModal)(kJunk, 0xFF, kGarbageText, kDataOnlyHandler,
                                                nullptr);
            }),
            2);

  // The loop: asked to end before it runs, it returns at once.
  EXPORT(lib, AppTerminate)();
  WithQuitPosted([&] {
    EXPORT(lib, AppRun)();
    return 0;
  });
}

TEST(ExportBoundary, EveryExportSurvivesNullAndGarbageArguments) {
  EXPECT_EQ(testing_support::RunTestInChild(
                "ExportBoundary.DISABLED_ChildCallsEveryExportWithNullAndGarbage"),
            0u);
}
