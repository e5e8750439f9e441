#pragma once
// What the offline-cache tests with pages share: a site on the local fixture server, the child
// process's settings that configure the cache for it (as a manifest would), and what the cache
// left on disk. A scenario runs in a client process of its own (laid out as an installation)
// with the stand-in engine; the parent reads the child's day logs and the cache folder.
#include <string>
#include <vector>

#include "../bridge/BridgeFixture.h"
#include "cache/IndexFile.h"
#include "support/TestSupport.h"

namespace offline_test {

inline constexpr int kScripts = 9;  // with the page itself, 10 requests of the listed host

// A page of `scripts` scripts of its own site; its title reports the scripts' sum, the status of
// a fresh ("time=") request and the network state the page objects report ("Quillon", "Net",
// "State"). `extra` goes into the head after the scripts.
void WritePage(const std::wstring& site, int scripts, const std::string& extra = "");

struct SiteSetup {
  std::wstring site;  // a new unique name
  std::wstring scheme = L"http";
  int limit = -1;
  bool switchHttps = false;
  bool preBuffer = true;
  int requestTimeOutMs = 0;                    // 0: the default
  bool versionCheck = true;                    // only over http
  std::string title = "done 45 200 OK net 1";  // UTF-8; "" when the child waits for none
  std::wstring startPage = L"index.html";
  std::wstring sourceUrl;  // the start URL before an https switch; "" when the same

  SiteSetup();
  std::wstring Url(const std::wstring& path) const;
  std::wstring Url(const std::wstring& scheme, const std::wstring& path) const;
  // What the child reads.
  testing_support::ChildOptions Child() const;
};

// The stored contents and the index of the test site's cache folder.
struct StoredSite {
  std::vector<std::wstring> files;  // GUID-named
  cache::IndexReadResult index;
  bool hasIndex = false;
};
StoredSite ReadStored(const bridge_test::EngineFolder& folder);

// How often a line (UTF-8) stands in day logs.
std::size_t Occurrences(const std::string& logs, const char* line);

// ---- child side ----

// Configures the offline cache from the child's settings and opens the main browser window on
// the start page, as InitWebCore and InitMainForm do; true once the page shows the expected
// title (at once when none is expected).
bool OpenStartPage(bridge_test::Host& host);
// What the library wrote to its day logs so far.
std::string TodayLog();
// Handles messages until the day log holds `line` (UTF-8), then a little longer so that the
// cache's thread has passed once more.
bool PumpUntilLogged(bridge_test::Host& host, const char* line);

}  // namespace offline_test
