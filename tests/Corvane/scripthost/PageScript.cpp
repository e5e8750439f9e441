/*
 * Runs script text through a manager and collects whether it compiled and ran, the manager's
 * messages and the texts of its boxes. Run installs the dialog handlers for the length of one
 * call; RunFixture prepares a file's text and passes it to Run with a manager of its own. The
 * temporary folder, the handlers and the registration last as long as their objects, so a test
 * must keep these alive while its scripts need them.
 */
#include "PageScript.h"

#include <windows.h>

#include <memory>

#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "forms/InputDialog.h"
#include "forms/Seams.h"
#include "support/TestSupport.h"

namespace scripthost_test {

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its result with a backslash, so none is added. The process id keeps test
  // processes that run side by side apart.
  path_ = std::wstring(temp) + L"scripthost-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
          std::to_wstring(::GetTickCount());
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { win::DeleteFolderTree(path_); }

std::string FixtureText(const std::string& name) {
  const std::string utf8 =
      testing_support::ReadFileBytes(L"script-fixtures\\" + win::Utf8ToWide(name));
  return win::Utf8ToAnsi(utf8);
}

struct DialogAnswers::Seams {
  // The handler keeps a reference to the caller's vector, which must therefore outlive this
  // object.
  explicit Seams(std::vector<std::string>& shown)
      : boxes([&shown](HWND, const std::wstring& text, const std::wstring&, UINT) {
          shown.push_back(win::WideToAnsi(text));
          return text == L"Save?" ? IDNO : text == L"Sure?" ? IDYES : IDOK;
        }),
        inputs([](HWND, const std::wstring& caption, const std::wstring&, std::wstring& value) {
          // The value holds the starting text on entry and the answer on return: "abc" comes back
          // as "abc+", which shows that the script's default arrived.
          value = caption == L"Name" ? L"Ann" : value + L"+";
          return true;
        }) {}
  forms::ScopedMessageBoxHandler boxes;
  forms::ScopedInputQueryHandler inputs;
};

DialogAnswers::DialogAnswers(std::vector<std::string>& shown)
    : seams_(std::make_unique<Seams>(shown)) {}

// Defined here because unique_ptr needs the complete Seams type to delete it.
DialogAnswers::~DialogAnswers() = default;

namespace {

constexpr const wchar_t* kCalculatorClsid = L"{6F1E5A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B}";

// Writes nothing if the key cannot be created. The size passed includes the terminating zero, as
// REG_SZ data requires.
void SetClassesValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(h);
}

}  // namespace

RegisteredCalculator::RegisteredCalculator() {
  wchar_t module[MAX_PATH];
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring dll = module;
  // The +1 keeps the backslash: "C:\t\a.exe" gives "C:\t\scripttest.dll".
  dll = dll.substr(0, dll.rfind(L'\\') + 1) + L"scripttest.dll";
  const std::wstring server = std::wstring(L"CLSID\\") + kCalculatorClsid + L"\\InprocServer32";
  // COM follows this chain from the program name to the class id and from there to the library.
  SetClassesValue(L"CorvaneTest.Calculator\\CLSID", L"", kCalculatorClsid);
  SetClassesValue(server, L"", dll);
  SetClassesValue(server, L"ThreadingModel", L"Apartment");
}

RegisteredCalculator::~RegisteredCalculator() {
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CorvaneTest.Calculator");
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kCalculatorClsid).c_str());
}

PageRun Run(scripthost::TPSScriptMgnt& manager, const std::string& ansiScript) {
  PageRun run;
  // Must exist before the script starts; events fired after Run returns need a DialogAnswers of
  // their own.
  DialogAnswers answers(run.shown);
  manager.SetScript({ansiScript});
  run.compiled = manager.Compile();
  if (run.compiled) run.executed = manager.Execute();
  run.messages = manager.Messages();
  return run;
}

PageRun RunFixture(const std::string& name, const std::wstring& temp, forms::TForm* owner) {
  std::string text = FixtureText(name);
  const std::string folder = win::WideToAnsi(temp);
  for (std::size_t at = text.find("{TEMP}"); at != std::string::npos;
       at = text.find("{TEMP}", at)) {
    text.replace(at, 6, folder);
    // Continues behind the inserted folder, so its own text is never searched for the placeholder.
    at += folder.size();
  }
  scripthost::TPSScriptMgnt manager(owner);
  return Run(manager, text);
}

}  // namespace scripthost_test
