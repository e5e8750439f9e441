/*
 * Holds the state shared by the whole process for the `native` scheme: two installable callbacks,
 * a common session and a count of running requests per browser. One lock guards the callbacks and
 * session, another the counts. IncRequestRec and DecRequestRec must be paired, because the two
 * queries judge activity by which browsers have an entry.
 */
#include "native/SchemeState.h"

#include <map>
#include <mutex>

#include "Win/DayLog.h"
#include "Win/Handle.h"

namespace native {
namespace {

// Process-wide and never destroyed: the engine's threads may still use them while the process
// ends.
struct State {
  std::mutex lock;
  RootPathProvider rootPath;
  std::function<void()> pump;
  ComPtr<TWebSession> common;
  win::CriticalSection countsLock;
  std::map<int, int> counts;
};

State& S() {
  // Initialisation of a local static is thread-safe, so the first callers may race here.
  static State* state = new State;
  return *state;
}

std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

}  // namespace

std::wstring LibraryFolder() { return win::GetModuleDir(); }  // ends with a separator

void SetRootPathProvider(RootPathProvider provider) {
  std::lock_guard guard(S().lock);
  S().rootPath = std::move(provider);
}

std::wstring RootPathOf(CefRefPtr<CefBrowser> browser) {
  RootPathProvider provider;
  {
    std::lock_guard guard(S().lock);
    // Copied under the lock but called outside it: a provider that came back to a function here
    // using the same non-recursive mutex would otherwise deadlock. PumpMessages does the same.
    provider = S().rootPath;
  }
  std::wstring root = provider ? provider(browser) : L"";
  // No provider and an empty answer both fall back to the library's folder.
  return root.empty() ? LibraryFolder() : WithBackslash(root);
}

void SetMessagePump(std::function<void()> pump) {
  std::lock_guard guard(S().lock);
  S().pump = std::move(pump);
}

void PumpMessages() {
  std::function<void()> pump;
  {
    std::lock_guard guard(S().lock);
    pump = S().pump;
  }
  if (pump) pump();
}

ComPtr<TWebSession> CommonSession() {
  std::lock_guard guard(S().lock);
  if (!S().common) S().common = win::MakeComObject<TWebSession>();
  return S().common;
}

void IncRequestRec(int browserId) {
  std::lock_guard guard(S().countsLock);
  ++S().counts[browserId];
}

void DecRequestRec(int browserId) {
  int left = 0;
  {
    std::lock_guard guard(S().countsLock);
    auto it = S().counts.find(browserId);
    left = it == S().counts.end() ? -1 : --it->second;
    // An entry goes when its count reaches 0, so the map holds just the browsers with running
    // requests: 2 drops to 1 and stays, 1 drops to 0 and is erased. An unknown browser is logged
    // as -1 and changes nothing.
    if (it != S().counts.end() && left <= 0) S().counts.erase(it);
  }
  win::WriteLogMsgW(L"decRequestRec " + std::to_wstring(browserId) + L"=" + std::to_wstring(left),
                    L"Scheme");
}

bool IsBrowserRequesting(int browserId) {
  int count = 0;
  {
    std::lock_guard guard(S().countsLock);
    auto it = S().counts.find(browserId);
    if (it == S().counts.end()) return false;
    count = it->second;
  }
  win::WriteLogMsgW(L"IsBrowserRequesting \x627E\x5230 " + std::to_wstring(browserId) + L"=" +
                        std::to_wstring(count),
                    L"Scheme");
  return true;
}

int RequestingBrowserCount() {
  std::lock_guard guard(S().countsLock);
  // Counts browsers, not requests: two requests in one browser and one in another give 2.
  return int(S().counts.size());
}

}  // namespace native
