/*
 * Answers requests for `native` URLs from files, from entries of zip archives or through plug-in
 * modules. ProcessRequest does all the work on the calling thread: Handle rewrites and splits the
 * URL, resolves it to a file and picks one of the three ways, each of which fills FResponse.
 * GetResponseHeaders and ReadResponse then only pass that finished response to the engine, so they
 * belong after it. Loaded modules and opened archives stay in tables shared by all handlers.
 * ServeNested takes the same path without an engine waiting, and ShutdownNativeScheme empties the
 * tables.
 */
#include "native/WebNativeScheme.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "engine/CefApp.h"
#include "native/CrackUrl.h"
#include "native/NestedRequests.h"
#include "native/NativePath.h"
#include "native/NativePlugin.h"
#include "native/SchemeState.h"
#include "native/WebCall.h"
#include "native/WebContext.h"
#include "native/WebRequest.h"
#include "zip/Gzip.h"
#include "zip/ZipFiles.h"

namespace native {
namespace {

// Module and archive tables, keyed by the folded full path. Their locks are held only for a
// look-up or a change, never while a module loads or a plug-in runs (the main thread may then
// serve a nested request that needs them).
struct Tables {
  // Guards both maps and also FRefCount of each module in them.
  std::mutex lock;
  // The table is one owner among several: a running call holds its own reference, so removing an
  // entry does not unload a module still in use.
  std::map<std::wstring, std::shared_ptr<TNativePlugin>> modules;
  struct OpenArchive {
    // Separate from the table lock, so a long read from one archive holds up neither the other
    // archives nor the look-up of modules.
    std::mutex lock;  // one reader at a time
    std::unique_ptr<zip::Archive> archive;
  };
  std::map<std::wstring, std::shared_ptr<OpenArchive>> archives;
};

Tables& T() {
  static Tables* tables = new Tables;  // never destroyed: see ShutdownNativeScheme
  return *tables;
}

std::atomic<unsigned> gNextHandler{0};

// Windows paths ignore case, so "C:\App\X.dll" and "c:\app\x.dll" must lead to one entry,
// otherwise the same module would be loaded under two keys.
std::wstring Key(const std::wstring& path) { return text::LowerText(path); }

// Puts in a and then b, each at the first "%s" still in the text. Once none is left, the remaining
// arguments are ignored.
std::wstring Fill(const std::wstring& format, const std::wstring& a, const std::wstring& b = L"") {
  std::wstring out = format;
  for (const std::wstring* arg : {&a, &b}) {
    const std::size_t at = out.find(L"%s");
    if (at == std::wstring::npos) break;
    out.replace(at, 2, *arg);
  }
  return out;
}

int BrowserId(const CefRefPtr<CefBrowser>& browser) {
  return browser ? browser->GetIdentifier() : 0;
}

// Only the method is folded, so name has to be given in lower case.
bool IsMethod(const std::wstring& method, const wchar_t* name) {
  return text::LowerText(method) == name;
}

// Un-gzips a body whose MIME row asks for it; a valid stream over the cap is a failure.
bool UnpackGzip(std::string& bytes) {
  // Each result other than TooLarge counts as success.
  return zip::GunzipInPlace(bytes, kMaxUnpackedSize) != zip::GunzipResult::TooLarge;
}

void ServeZipEntry(TWebResponse& response, const NativeTarget& target) {
  std::shared_ptr<Tables::OpenArchive> open;
  {
    std::lock_guard guard(T().lock);
    // Only the slot is made under the table lock; the file is opened under the archive's own lock.
    // Two simultaneous first requests thus share one slot, and the second finds the archive
    // already open.
    auto& slot = T().archives[Key(target.fullPath)];
    if (!slot) slot = std::make_shared<Tables::OpenArchive>();
    open = slot;
  }
  std::lock_guard guard(open->lock);
  if (!open->archive) {
    std::wstring error;
    open->archive = zip::OpenArchiveFile(target.fullPath, &error);
    // The slot stays in the table with no archive in it, so the next request tries to open the
    // file again.
    if (!open->archive) throw WebError(error);
  }
  const zip::Entry* entry = open->archive->Find(target.subPath);
  if (!entry) {
    response.Answer(404, L"Not found");
    return;
  }
  std::string bytes;
  if (!open->archive->ReadAll(*entry, bytes, kMaxUnpackedSize)) {
    // LastError belongs to the shared archive and is read while its lock is still held, before
    // another reader can change it.
    win::WriteLogMsgW(open->archive->LastError(), L"Scheme");
    response.Fail(L"file unzip failed.");
    return;
  }
  bool gzip = false;
  // Handle has already set the type of the archive itself; the type of the entry, taken from its
  // own extension, replaces it here.
  response.SetMime(MimeTypeOf(ExtensionOf(target.subPath), &gzip));
  if (gzip) {
    response.HeaderMap()->Add(L"Content-Encoding", L"gzip");
    if (!UnpackGzip(bytes)) {
      response.Fail(L"file unzip failed.");
      return;
    }
  }
  response.Body()->SetBytes(std::move(bytes));
  response.Ok(L"");
}

void ServeFile(TWebResponse& response, const NativeTarget& target) {
  SharedBytes bytes = ReadWholeFile(target.fullPath);
  if (target.gzip) {
    // Unpacking works in place, so it gets a private copy. The other branch hands over the shared
    // bytes without copying them.
    std::string unpacked(bytes->view());
    if (!UnpackGzip(unpacked)) {
      response.Fail(L"file unzip failed.");
      return;
    }
    response.Body()->SetBytes(std::move(unpacked));
  } else {
    response.Body()->SetBytes(std::move(bytes));
  }
  response.Ok(L"");
}

// Finds or loads the module, counts this request on it, runs one of its two entry points and turns
// the outcome into a response. At the end the module is let go if this was its last request and
// the plug-in did not ask to stay.
void CallPlugin(TWebResponse& response, const NativeTarget& target,
                CefRefPtr<CefRequest> engineRequest, const std::wstring& method,
                const UrlParts& parts, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  const std::wstring key = Key(target.fullPath);
  std::shared_ptr<TNativePlugin> plugin;
  {
    std::lock_guard guard(T().lock);
    auto it = T().modules.find(key);
    if (it != T().modules.end()) plugin = it->second;
  }
  if (!plugin) {
    // Loaded without the table lock, so two requests may both get here for the same module; the
    // check below decides whose copy is kept.
    auto loaded = std::make_shared<TNativePlugin>();
    if (!loaded->LoadPlugin(target.fullPath)) {
      response.Fail(Fill(L"plugin [%s] load failed:%s", target.fullPath, loaded->LastError()));
      return;
    }
    if (!loaded->LoadResource()) {
      response.Fail(
          Fill(L"plugin [%s] does not have export api: NativeLoadResource.", target.fullPath));
      return;  // `loaded` goes, and the module with it
    }
    // Declared after `loaded` and therefore released first: a copy that lost the race is
    // destroyed, and its module unloaded, outside the lock.
    std::lock_guard guard(T().lock);
    auto& slot = T().modules[key];
    if (!slot) slot = loaded;  // a nested request may have loaded it meanwhile
    plugin = slot;
  }
  {
    std::lock_guard guard(T().lock);
    // Counted before any code of the plug-in runs, so a request that finishes meanwhile does not
    // see zero and take the module out of the table.
    ++plugin->FRefCount;
  }
  auto request = win::MakeComObject<TWebRequest>(engineRequest, parts.query, frame, browser);
  auto context =
      win::MakeComObject<TWebContext>(browser, frame ? frame->GetIdentifier() : 0, plugin);
  request->SetSubPathText(target.subPath);
  request->SetParts(parts);
  // Starts as "unload", so a plug-in that wants to stay loaded has to clear it. The nrequire entry
  // point does not receive this variable, and the module stays after such a call.
  WebBool freeModule = 1;
  const bool require = IsMethod(method, L"nrequire");
  bool answered = false, raised = false;
  std::wstring raisedText;
  // The entry point is the plug-in's: whatever it lets escape stays here, a C++ exception with its
  // own message, a fault (an access violation, which no catch sees) stopped by the guard of
  // outside calls and logged there.
  IWebContext* c = context.Get();
  IWebRequest* q = request.Get();
  IWebResponse* r = &response;
  WebBool* f = &freeModule;
  const TNativeResourceRequire requireEntry = plugin->ResourceRequire();
  const TNativeLoadResource loadEntry = plugin->LoadResource();
  try {
    answered = win::CallOutside(require ? "NativeResourceRequire" : "NativeLoadResource", [&] {
      // The inner try takes C++ exceptions while their own text can still be read; the outer one
      // gets only what the guard of outside calls reports.
      try {
        // This entry point is optional: when it is missing the answer is false, which becomes a
        // failed response unless a status was set. The other one was checked when the module was
        // loaded.
        if (require) return requireEntry && requireEntry(c, q, r) != 0;
        return loadEntry(c, q, r, f) != 0;
      } catch (...) {
        raised = true;
        raisedText = CurrentExceptionText();
        return false;
      }
    });
  } catch (const win::OutsideCallError& e) {
    raised = true;
    raisedText = win::Utf8ToWide(e.what());
  }
  // Done before the outcome is examined, so it also happens on the way out by exception. A plug-in
  // may still hold the request object after this.
  request->Invalidate();
  if (raised) {  // the count keeps this request: such a module is never unloaded
    // Caught in ProcessRequest, which turns the text into a failed response.
    throw WebError(Fill(L"plugin [%s] load resource failed:%s", target.fullPath, raisedText));
  }
  // Status 0 means that the plug-in set none. A status it did set stands, whatever the entry point
  // returned.
  if (response.Status() == 0) {
    if (answered) {
      response.Ok(L"");
    } else {
      response.Fail(Fill(L"plugin [%s] load resource failed!", target.fullPath));
    }
  }
  std::shared_ptr<TNativePlugin> unload;
  {
    std::lock_guard guard(T().lock);
    --plugin->FRefCount;
    // With a nested request to the same module the count is 2: the inner one lowers it to 1 and
    // leaves the module alone, the outer one reaches 0 and may unload it.
    if (freeModule && plugin->FRefCount <= 0 && !require) {
      auto it = T().modules.find(key);
      // Another request may have removed this module and loaded a new one under the same key since
      // the look-up, so the entry goes only if it is still this object.
      if (it != T().modules.end() && it->second == plugin) T().modules.erase(it);
      // Moved out so that the module is released after the table lock, since unloading involves
      // the main thread, which may itself need that lock.
      unload = std::move(plugin);
    }
  }
  if (unload) {
    // Cleared first, because the plug-in may have kept the context, which must not lead to a
    // module that is being unloaded.
    context->ClearPlugin();
    unload.reset();  // the last reference: unloads the module on the main thread
  }
}

}  // namespace

TWebNativeScheme::TWebNativeScheme(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest>)
    : FFrame(frame), FBrowser(browser), id_(++gNextHandler) {
  CommonSession();  // the first handler of the process makes it
  win::WriteLogMsgW(L"TWebNativeScheme.Create " + std::to_wstring(id_) + L" Identifier=" +
                        std::to_wstring(BrowserId(browser)),
                    L"Scheme");
}

TWebNativeScheme::~TWebNativeScheme() {
  // An exception leaving a destructor would end the process, so even the log line is guarded.
  win::GuardedVoid("TWebNativeScheme.Destroy", [&] {
    win::WriteLogMsgW(L"TWebNativeScheme.Destroy " + std::to_wstring(id_) + L" Identifier=" +
                          std::to_wstring(BrowserId(FBrowser)),
                      L"Scheme");
  });
}

// The response is complete before the engine is told to continue, so the headers and the length it
// asks for next are final. The request counts as handled even when it failed; the failure is then
// the content of the response.
bool TWebNativeScheme::ProcessRequest(CefRefPtr<CefRequest> request,
                                      CefRefPtr<CefCallback> callback) {
  win::GuardedVoid("TWebNativeScheme.ProcessRequest", [&] {
    const int browserId = BrowserId(FBrowser);
    // Raised before the log line, so the number written there includes this browser.
    IncRequestRec(browserId);
    FResponse = win::MakeComObject<TWebResponse>();
    const std::wstring url = request->GetURL().ToWString();
    const std::wstring method = request->GetMethod().ToWString();
    win::WriteLogMsgW(
        L"Nimbrel[trd:" + std::to_wstring(GetCurrentThreadId()) + L"][\x5B9E\x4F8B\x6570\xFF1A" +
            std::to_wstring(RequestingBrowserCount()) + L"]:" + url + L" Method:" + method,
        L"Scheme");
    try {
      Handle(request, url, method);
    } catch (...) {
      // Handled here and not left to the outer guard, so that the count is still lowered below and
      // the page receives the message.
      const std::wstring message = CurrentExceptionText();
      FResponse->Fail(Fill(L"Nimbrel:\x8C03\x7528\x5F02\x5E38: [%s]", message));
      win::WriteLogMsgW(L"Nimbrel:\x8C03\x7528\x5F02\x5E38:" + message, L"Scheme");
    }
    DecRequestRec(browserId);
    // Covers a path that finished without setting a status, since 0 is not an answer the engine
    // could pass on.
    if (FResponse->Status() == 0) FResponse->Ok(L"");
  });
  // Reached without a response only if the guarded part failed before making one; the later calls
  // then find an empty object instead of null.
  if (!FResponse) FResponse = win::MakeComObject<TWebResponse>();
  if (callback) callback->Continue();
  return true;
}

void TWebNativeScheme::Handle(CefRefPtr<CefRequest> request, const std::wstring& rawUrl,
                              const std::wstring& method) {
  TWebResponse& response = *FResponse.Get();
  if (method.empty()) return response.Refuse(L"method is empty!");
  const std::wstring url = RewriteNativeUrl(rawUrl);
  UrlParts parts;
  if (!CrackUrl(url, parts) || text::LowerText(parts.scheme) != L"native")
    return response.Refuse(L"url not correct!");
  NativeTarget target;
  // The path is resolved against the library folder or the root folder of this browser, depending
  // on the host.
  switch (
      ResolveNativePath(parts.host, parts.path, LibraryFolder(), RootPathOf(FBrowser), target)) {
    case ResolveResult::UrlNotCorrect: return response.Refuse(L"url not correct!");
    case ResolveResult::FileExtEmpty: return response.Refuse(L"file ext is empty!");
    case ResolveResult::Ok: break;
  }
  response.SetMime(target.mimeType);
  if (target.gzip) response.HeaderMap()->Add(L"Content-Encoding", L"gzip");
  if (!win::FileExists(target.fullPath)) return response.Answer(404, L"Not found!");
  // A module file is run only for a path that goes on behind it or for the method nrequire;
  // otherwise the file itself is sent. The same holds for an archive, which is sent whole when no
  // entry is named.
  if (target.mimeType == L"application/nativecode" &&
      (!target.subPath.empty() || IsMethod(method, L"nrequire")))
    return CallPlugin(response, target, request, method, parts, FBrowser, FFrame);
  if (target.mimeType == L"application/zip" && !target.subPath.empty())
    return ServeZipEntry(response, target);
  ServeFile(response, target);
}

void TWebNativeScheme::GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                          CefString& redirectUrl) {
  win::GuardedVoid("TWebNativeScheme.GetResponseHeaders", [&] {
    // Set first, so a missing response or body gives a length of zero.
    response_length = 0;
    if (!FResponse) return;
    response->SetStatus(FResponse->Status());
    response->SetStatusText(FResponse->StatusText());
    response->SetMimeType(FResponse->MimeType());
    // The "IfMade" forms do not create a map or body just to find it empty.
    if (TWebStringMap* headers = FResponse->HeaderMapIfMade()) {
      CefResponse::HeaderMap map;
      for (auto& [k, v] : headers->Copy()) map.emplace(k, v);
      response->SetHeaderMap(map);
    }
    TWebPostData* body = FResponse->BodyIfMade();
    response_length = body ? int64(body->Size()) : 0;
    redirectUrl = FResponse->RedirectUrl();
  });
}

bool TWebNativeScheme::ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                                    CefRefPtr<CefCallback> callback) {
  bytes_read = 0;
  win::GuardedVoid("TWebNativeScheme.ReadResponse", [&] {
    TWebPostData* body = FResponse ? FResponse->BodyIfMade() : nullptr;
    if (!body) return;
    if (!FResponseStream) FResponseStream = body->Bytes();  // shared, not copied: the body is final
    const std::string_view stream = FResponseStream->view();
    // The sizes are unsigned, so the position is capped before the subtraction to keep the result
    // from wrapping. A body of 10 bytes read 4 at a time gives 4, 4, 2 and then 0.
    const std::size_t left = stream.size() - std::min(readPos_, stream.size());
    const std::size_t n =
        std::min<std::size_t>(left, bytes_to_read > 0 ? std::size_t(bytes_to_read) : 0);
    if (n) std::memcpy(data_out, stream.data() + readPos_, n);
    readPos_ += n;
    bytes_read = int(n);
  });
  // Data read now needs no callback; an empty read says "continue" so the engine asks again.
  if (bytes_read == 0 && callback) callback->Continue();
  return true;
}

namespace {

class TWebNativeSchemeFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString&, CefRefPtr<CefRequest> request) override {
    return CreateNativeSchemeHandler(browser, frame, request);
  }

 private:
  IMPLEMENT_REFCOUNTING(TWebNativeSchemeFactory)
};

}  // namespace

CefRefPtr<CefResourceHandler> CreateNativeSchemeHandler(CefRefPtr<CefBrowser> browser,
                                                        CefRefPtr<CefFrame> frame,
                                                        CefRefPtr<CefRequest> request) {
  // If making the handler throws, the caller gets a null handler and no exception passes into the
  // engine.
  return win::Guarded("CreateNativeSchemeHandler", CefRefPtr<CefResourceHandler>(), [&] {
    return CefRefPtr<CefResourceHandler>(new TWebNativeScheme(browser, frame, request));
  });
}

bool RegisterNativeSchemeFactory() {
  return CefRegisterSchemeHandlerFactory(L"native", L"", new TWebNativeSchemeFactory);
}

ComPtr<TWebResponse> ServeNested(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefRequest> request) {
  CefRefPtr<TWebNativeScheme> handler = new TWebNativeScheme(browser, frame, request);
  // No callback is needed, because the response is complete when this returns.
  handler->ProcessRequest(request, nullptr);
  // The returned pointer holds its own reference, so the response outlives the handler, which goes
  // at the end of this function.
  return handler->Response();
}

void ShutdownNativeScheme() {
  std::map<std::wstring, std::shared_ptr<TNativePlugin>> modules;
  std::map<std::wstring, std::shared_ptr<Tables::OpenArchive>> archives;
  {
    std::lock_guard guard(T().lock);
    // Swapped out under the lock and destroyed after it, because unloading a module may take long
    // or lead back to the tables. A module still in a call goes only when that call drops its
    // reference.
    modules.swap(T().modules);
    archives.swap(T().archives);
  }
  modules.clear();  // each unloads its module
  archives.clear();
}

}  // namespace native
