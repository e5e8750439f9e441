// The offline cache's figures, each the median of alternating runs (common/AlternatingRuns.h):
//   cached_page_vs_loopback_page   a page of 200 resources of a listed host loaded by the
//       stand-in engine with the cache handler pre-loading every one from its stored file,
//       against the same page loaded from the local fixture server over loopback (target
//       <= 0.5: the cache at least twice as fast as the loopback network). Every run is checked:
//       the page's load ended, every resource was asked for, the server answered none of the
//       cached run's requests and all of the other's.
//   load_index_vs_read_bytes   LoadIndex of a 10,000-entry index against reading the same file's
//       bytes (reported; the baseline is the floor of any reader). Every run is checked: the
//       manager holds every entry, the bytes are the file's.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Http/HttpClientIntf.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/GuidText.h"
#include "cache/CacheText.h"
#include "cache/IndexFile.h"
#include "cache/LoadState.h"
#include "cache/ResManage.h"
#include "cache/ResourceHandle.h"
#include "common/AlternatingRuns.h"
#include "engine/CefClient.h"
#include "support/FixtureServer.h"
#include "support/StandinEngine.h"

namespace {

// The page itself is one more request, so a full load makes 201; both the asked-for count and the
// server's count are compared with kResources + 1.
constexpr int kResources = 200;
constexpr int kResourceBytes = 4096;
constexpr int kIndexEntries = 10000;
// RunAlternating adds one uncounted warm-up pair, so seven counted pairs mean 16 runs. Report
// refuses a figure with fewer than kMinPairs (5) pairs, so don't go below that.
constexpr int kPairs = 7;

// Loads the page with or without the cache handler; counts what it was asked for.
class Client : public CefClient, public CefLoadHandler, public CefRequestHandler {
 public:
  Client(std::wstring hostPrefix, std::wstring bufferRoot)
      : host_(std::move(hostPrefix)), bufferRoot_(std::move(bufferRoot)) {}
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> frame, int) override {
    // Load ends of subframes are ignored. Setting the browser reference also serves as the signal
    // that the waiting Pump calls look for.
    if (frame->IsMain()) loaded = b;
  }
  // What the frame's routing does for a listed resource while it pre-loads.
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest> request) override {
    // Counted before the branch, so the cached and the network side are held to the same number of
    // requests.
    ++asked;
    // A null handler leaves the request to the engine's own loading, which for this page goes to
    // the fixture server.
    if (!useCache) return nullptr;
    return cache::NewResourceHandle(cache::NewFrameRecord(request->GetURL().ToWString(), nullptr,
                                                          bufferRoot_, L"site", host_, false),
                                    true);
  }
  bool useCache = false;
  // Atomic because in CEF the resource callback belongs to the IO thread, while the run's prepare
  // and check steps touch the counter from the main thread.
  std::atomic<int> asked{0};
  CefRefPtr<CefBrowser> loaded;

 private:
  std::wstring host_, bufferRoot_;
  IMPLEMENT_REFCOUNTING(Client)
};

// Reads the server's running count for one site from its reply, or gives -1 when the reply has no
// "hits" field. The count covers earlier runs too, so callers work with differences.
int ServerHits(int port, const std::wstring& site) {
  std::wstring text;
  auto client = http::NewHttpClient();
  client->SetAccessType(http::THttpAccessType::hatDirectToInternet);
  client->GetText(L"http://127.0.0.1:" + std::to_wstring(port) + L"/site-hits/" + site, nullptr,
                  nullptr, text);
  const std::size_t at = text.find(L"\"hits\": ");
  // The searched text is 8 characters long, so at + 8 is the first digit; _wtoi stops at the first
  // non-digit, so "hits": 201} gives 201.
  return at == std::wstring::npos ? -1 : _wtoi(text.c_str() + at + 8);
}

// The site's files on the server, and the same contents stored in the cache with their index.
void WriteSiteAndCache(const std::wstring& siteFolder, const std::wstring& siteUrl,
                       const std::wstring& host, const std::wstring& storeRoot) {
  win::CreateFolderTree(storeRoot);
  std::vector<cache::IndexEntry> entries;
  // Puts the same bytes in two places: under the plain name in the server's folder and under a
  // fresh GUID in the store. The index entry ties the URL to that GUID, so both sides of the
  // comparison deliver equal content.
  auto add = [&](const std::wstring& name, const std::string& bytes, const char* mime) {
    win::WriteFileAtomic(siteFolder + name, bytes);
    cache::IndexEntry e;
    e.sUrl = win::WideToAnsi(siteUrl + name);
    e.sBufferDir = "site";
    e.sBufferHost = win::WideToAnsi(host);
    e.sIndexKey = win::WideToAnsi(cache::MakeIndexKey(siteUrl + name, host));
    e.sStoreFileName = win::WideToAnsi(win::NewGuidText());
    e.MimeType = mime;
    win::WriteFileAtomic(storeRoot + win::AnsiToWide(e.sStoreFileName), bytes);
    entries.push_back(e);
  };
  std::string page = "<html><head><title>bench</title></head><body>\n";
  for (int i = 0; i < kResources; ++i) {
    const std::wstring name = L"img" + std::to_wstring(i) + L".png";
    page += "<img src=\"" + win::WideToAnsi(name) + "\">\n";
    // Each image is 4096 copies of one letter, chosen by i % 26: img0 is all "a", img25 all "z",
    // and img26 is "a" again.
    add(name, std::string(kResourceBytes, char('a' + i % 26)), "image/png");
  }
  // Added last because its body must first list every image; this makes it the 201st entry.
  add(L"page.html", page + "</body></html>", "text/html");
  // Holds pointers into entries, so it may be filled only once the last add is done: a later
  // push_back could move the elements and leave the pointers dangling.
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (const auto& e : entries) sized.emplace_back(&e, 0);
  win::WriteFileAtomic(storeRoot + cache::kIndexFileName, cache::EncodeIndex(sized));
}

bool PageFigure(int port, const bench::FixtureServer& server) {
  // The process id keeps the server folder, the hit count and the temporary folder of two
  // benchmarks running at once apart.
  const std::wstring site = L"cachebench" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring siteUrl =
      L"http://127.0.0.1:" + std::to_wstring(port) + L"/site/" + site + L"/";
  // The site's prefix without scheme or closing slash. The index entries, LoadIndex and the
  // client's frame records all get this same string and must go on agreeing on it.
  const std::wstring host = L"127.0.0.1:" + std::to_wstring(port) + L"/site/" + site;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"corvane_cache_bench_" + site + L"\\";
  WriteSiteAndCache(server.SiteFolder(site), siteUrl, host, root + L"site\\");
  cache::FirstLoad() = false;
  // Must follow WriteSiteAndCache, which writes the index that is read here.
  cache::GetResManage()->LoadIndex({root, L"", {{L"site", host}}, 3000});

  CefRefPtr<Client> client = new Client(host, root);
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "bench");
  // SetAsPopup includes WS_VISIBLE in the style, so it is taken out afterwards to keep the window
  // hidden.
  info.style &= ~WS_VISIBLE;
  CefBrowserHost::CreateBrowser(info, client.get(), "about:blank", CefBrowserSettings{});
  // CreateBrowser does not hand back the browser; it arrives with the load end of about:blank,
  // before any measured load.
  bench::Pump([&] { return client->loaded != nullptr; });
  CefRefPtr<CefBrowser> browser = client->loaded;
  int hitsBefore = 0;
  auto side = [&](bool useCache) {
    // useCache is captured by value because these functions run later, inside RunAlternating, when
    // the parameter of this lambda is gone.
    return bench::Side{[&, useCache] {
                         client->useCache = useCache;
                         // Without this reset, Pump would see the previous run's load end and
                         // return at once, timing nothing.
                         client->loaded = nullptr;
                         client->asked = 0;
                         // Taken in the prepare step, so this extra request to the server stays
                         // outside the clock.
                         hitsBefore = ServerHits(port, site);
                       },
                       [&] {
                         return bench::TimeIt([&] {
                           browser->GetMainFrame()->LoadURL(siteUrl + L"page.html");
                           bench::Pump([&] { return client->loaded != nullptr; });
                         });
                       },
                       [&, useCache]() -> std::string {
                         if (client->asked != kResources + 1) {
                           return "asked for " + std::to_string(client->asked) + " resources";
                         }
                         // With 402 hits before the run, a network run must end at 603 and a
                         // cached run still at 402.
                         const int hits = ServerHits(port, site) - hitsBefore;
                         if (hits != (useCache ? 0 : kResources + 1)) {
                           return "the server answered " + std::to_string(hits) + " requests";
                         }
                         return {};
                       }};
  };
  const bool ok = bench::Report(
      "cached_page_vs_loopback_page", bench::RunAlternating(kPairs, side(true), side(false)),
      bench::kTime, "<= 0.5", "load end, 201 requests, server hits 0 vs 201");
  browser->GetHost()->CloseBrowser(true);
  // Drops the client's reference, which would otherwise keep the closed browser alive as long as
  // the client.
  client->loaded = nullptr;
  win::DeleteFolderTree(root);
  win::DeleteFolderTree(server.SiteFolder(site));
  return ok;
}

bool IndexFigure() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"corvane_index_bench_" +
                            std::to_wstring(::GetCurrentProcessId()) + L"\\";
  win::CreateFolderTree(root + L"site\\");
  // Sized up front, so the addresses stored in sized during the loop stay valid.
  std::vector<cache::IndexEntry> entries(kIndexEntries);
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (int i = 0; i < kIndexEntries; ++i) {
    cache::IndexEntry& e = entries[i];
    e.sUrl = "http://www.example.com/app/static/js/module" + std::to_string(i) + ".js?v=20261213";
    e.sFileExt = ".js";
    e.sBufferDir = "site";
    e.sBufferHost = "www.example.com/app";
    e.sIndexKey = "/static/js/module" + std::to_string(i) + ".js?v=20261213";
    e.sStoreFileName = win::WideToAnsi(win::NewGuidText());
    e.MimeType = "application/javascript";
    e.sLastModify = "Sun, 13 Dec 2026 08:00:00 GMT";
    sized.emplace_back(&e, 0);
  }
  const std::string bytes = cache::EncodeIndex(sized);
  // Just the index is written, with no stored files beside it, so the figure is about reading
  // entries and not resource contents.
  win::WriteFileAtomic(root + L"site\\" + cache::kIndexFileName, bytes);
  std::size_t held = 0;
  std::string read;
  const bench::Side load{
      nullptr,
      [&] {
        return bench::TimeIt([&] {
          // A fresh manager per run starts empty, so entries of an earlier run can't satisfy the
          // check. Its construction and destruction fall inside the timed call.
          auto manager = std::make_shared<cache::TResManage>();
          manager->LoadIndex({root, L"", {{L"site", L"www.example.com/app"}}, 3000});
          // Copied out here because the manager is gone by the time check runs.
          held = manager->BufFileCount();
        });
      },
      [&]() -> std::string {
        return held == std::size_t(kIndexEntries)
                   ? std::string()
                   : "the manager holds " + std::to_string(held) + " entries";
      }};
  const bench::Side bare{
      nullptr,
      [&] {
        return bench::TimeIt(
            [&] { win::ReadFileBytes(root + L"site\\" + cache::kIndexFileName, read); });
      },
      [&]() -> std::string { return read == bytes ? std::string() : "the bytes differ"; }};
  const bool ok =
      bench::Report("load_index_vs_read_bytes", bench::RunAlternating(kPairs, load, bare),
                    bench::kTime, "", "10,000 entries held, the file's bytes read");
  win::DeleteFolderTree(root);
  return ok;
}

}  // namespace

int main() {
  // Declared before the engine, so it is destroyed after it and outlives any browser still loading
  // from it.
  bench::FixtureServer server;
  const int port = server.Port("http");
  if (port == 0) {
    std::printf("cache_bench: the fixture server did not start\n");
    return 1;
  }
  bench::StandinEngine engine("cache_bench");
  if (!engine.Started()) return 1;
  bool ok = PageFigure(port, server);
  // IndexFigure stands on the left so that it runs even when the page figure was refused; the
  // other order would skip it. Report returns false for a refused figure, not for a missed target,
  // so a slow cache does not change the exit code.
  ok = IndexFigure() && ok;
  return ok ? 0 : 1;
}
