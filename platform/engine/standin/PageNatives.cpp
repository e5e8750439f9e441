// The native primitives behind the page objects, and extension installation.
#include <future>
#include <regex>

#include "engine/values/ValueObjects.h"
#include "Engine.h"
#include "GuardedNative.h"
#include "RenderSide.h"
#include "TextView.h"
#include "engine/standin/PageBootstrap.h"
#include "pageload/UrlText.h"

namespace standin {
namespace {

ContextImpl* Ctx(duk_context* d) { return ContextImpl::Of(d); }
RenderHost& Host() { return CurrentRenderHost(); }
// duk_get_string does not convert, so a number, object or missing argument gives a null pointer
// here and not its text form.
std::wstring ArgText(duk_context* d, duk_idx_t i) { return Wide(duk_get_string(d, i)); }

duk_ret_t NativeSetTitle(duk_context* d) {
  auto* c = Ctx(d);
  Host().TitleChanged(c->Browser(), c->Frame(), ArgText(d, 0));
  return 0;
}

duk_ret_t NativeUrl(duk_context* d) {
  // The script heap copies the characters on push, so this local string may end with the call.
  std::string u = Utf8(Ctx(d)->Url());
  duk_push_string(d, u.c_str());
  return 1;
}

duk_ret_t NativeNavigate(duk_context* d) {
  auto* c = Ctx(d);
  // The target is resolved against the document's own URL first. The script goes on running after
  // this call; the new document comes later through LoadDocument.
  c->Frame()->LoadURL(pageload::ResolveUrl(c->Url(), ArgText(d, 0)));
  return 0;
}

duk_ret_t NativeSetTimer(duk_context* d) {
  CefRefPtr<ContextImpl> c = Ctx(d);
  int id = duk_get_int(d, 0);
  int ms = duk_get_int(d, 1);
  // Nothing here cancels a timer. The hook is called once for each timer that runs out, with the
  // id the script chose, so the meaning of an id is up to the script side.
  Engine::Get().PostRenderDelayed(
      [c, id] {
        // The task's reference keeps the object alive, but its document may have been replaced and
        // the context disposed in the meantime.
        if (!c->IsValid()) return;
        duk_push_int(c->duk(), id);
        c->CallHook("onTimer", 1);
      },
      ms);
  return 0;
}

// Pushes {status, statusText, headers, body, error} for a finished request.
void PushResult(duk_context* d, const pageload::LoadResult& r) {
  // Leaves exactly one new value, the object, on the stack: each value pushed after it is taken
  // off again by the duk_put_prop_string that stores it at -2.
  duk_push_object(d);
  duk_push_int(d, r.error);
  duk_put_prop_string(d, -2, "error");
  // A load that failed may have no response. The script then sees status 0 with empty status text
  // and headers, and tells the reason from error.
  duk_push_int(d, r.response ? r.response->GetStatus() : 0);
  duk_put_prop_string(d, -2, "status");
  std::string statusText = r.response ? Utf8(r.response->GetStatusText().ToWString()) : "";
  duk_push_string(d, statusText.c_str());
  duk_put_prop_string(d, -2, "statusText");
  std::wstring headers;
  if (r.response) {
    CefResponse::HeaderMap map;
    r.response->GetHeaderMap(map);
    // Each entry becomes one line ending in CR LF, such as "Content-Type: text/html\r\n"; a header
    // name that occurs twice gives two lines.
    for (auto& [k, v] : map) headers += k.ToWString() + L": " + v.ToWString() + L"\r\n";
  }
  std::string h = Utf8(headers);
  duk_push_string(d, h.c_str());
  duk_put_prop_string(d, -2, "headers");
  std::string body = Utf8(BodyText(r));
  // Pushed with its length because a body may contain zero characters, at which duk_push_string
  // would cut it off.
  duk_push_lstring(d, body.data(), body.size());
  duk_put_prop_string(d, -2, "body");
}

// request(method, url, headerLines, body|null, asyncId): answers the result when asyncId is 0,
// otherwise calls N.onRequestDone(asyncId, result) later.
duk_ret_t NativeRequest(duk_context* d) {
  CefRefPtr<ContextImpl> c = Ctx(d);
  CefRefPtr<CefRequest> req = CefRequest::Create();
  req->SetMethod(ArgText(d, 0));
  req->SetURL(pageload::ResolveUrl(c->Url(), ArgText(d, 1)));
  values::SetResourceType(req, RT_XHR);
  req->SetFirstPartyForCookies(c->Url());
  CefRequest::HeaderMap headers;
  std::wstring lines = ArgText(d, 2);
  // Walks the lines by their CR LF. For "A: 1\r\nB: 2" the first line ends at 4 and the next
  // starts at 6; the second has no line end, so the loop stops after it.
  for (size_t pos = 0; pos < lines.size();) {
    size_t end = lines.find(L"\r\n", pos);
    std::wstring line =
        lines.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
    size_t colon = line.find(L':');
    // A line without a colon is skipped. Only the first colon splits, so "Host: a:80" gives the
    // value "a:80".
    if (colon != std::wstring::npos) {
      std::wstring v = line.substr(colon + 1);
      while (!v.empty() && v.front() == L' ') v.erase(0, 1);
      headers.emplace(line.substr(0, colon), v);
    }
    if (end == std::wstring::npos) break;
    pos = end + 2;
  }
  req->SetHeaderMap(headers);
  // Null or undefined leaves the request without post data, while an empty string still attaches
  // an element of length 0.
  if (duk_is_string(d, 3)) {
    duk_size_t n = 0;
    const char* body = duk_get_lstring(d, 3, &n);
    CefRefPtr<CefPostDataElement> e = CefPostDataElement::Create();
    e->SetToBytes(n, body);
    CefRefPtr<CefPostData> post = CefPostData::Create();
    post->AddElement(e);
    req->SetPostData(post);
  }
  int id = duk_get_int(d, 4);
  auto browser = c->Browser();
  auto frame = c->Frame();
  // An id of 0 means a synchronous request: the render thread is blocked until the load ends, so
  // scripts must number their asynchronous requests from something other than 0.
  if (id == 0) {
    pageload::LoadResult r = FetchAndWait(browser, frame, req);
    PushResult(d, r);
    return 1;
  }
  Host().Fetch(browser, frame, req, [c, id](pageload::LoadResult&& r) {
    // The completion may run on any thread, but the script heap belongs to the render thread, so
    // the result is moved to shared storage and handed over in a posted task.
    auto result = std::make_shared<pageload::LoadResult>(std::move(r));
    Engine::Get().PostRender([c, id, result] {
      if (!c->IsValid()) return;
      // The push order is the argument order of the hook, id first and result second, and the
      // count passed to CallHook must match.
      duk_push_int(c->duk(), id);
      PushResult(c->duk(), *result);
      c->CallHook("onRequestDone", 2);
    });
  });
  return 0;
}

// dialog(type, message, defaultText): waits for the browser side; answers the input text (""
// for alert and confirm) or null when cancelled.
duk_ret_t NativeDialog(duk_context* d) {
  auto* c = Ctx(d);
  auto type = cef_jsdialog_type_t(duk_get_int(d, 0));
  std::wstring message = ArgText(d, 1), def = ArgText(d, 2);
  // Shared with the callback, so that an answer arriving after this function gave up at shutdown
  // still finds a live promise.
  auto promise = std::make_shared<std::promise<std::pair<bool, std::wstring>>>();
  auto future = promise->get_future();
  Host().Dialog(c->Browser(), c->Url(), type, message, def, [promise](bool ok, std::wstring input) {
    promise->set_value({ok, std::move(input)});
  });
  // The browser side answers; an engine that shuts down answers cancel.
  while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // Looked at after every 50 ms without an answer, so a stopping engine is not held up by an
    // open dialog.
    if (Host().Stopping()) {
      duk_push_null(d);
      return 1;
    }
  }
  auto answer = future.get();
  if (!answer.first) {
    duk_push_null(d);
  } else {
    // An accepted alert or confirm answers an empty string, which the script can tell from the
    // null of a cancelled one.
    std::string s = Utf8(type == JSDIALOGTYPE_PROMPT ? answer.second : L"");
    duk_push_string(d, s.c_str());
  }
  return 1;
}

duk_ret_t NativeOpen(duk_context* d) {
  auto* c = Ctx(d);
  Host().Popup(c->Browser(), c->Frame(), pageload::ResolveUrl(c->Url(), ArgText(d, 0)),
               ArgText(d, 1));
  return 0;
}

duk_ret_t NativeClose(duk_context* d) {
  Host().Close(Ctx(d)->Browser());
  return 0;
}

duk_ret_t NativeConsole(duk_context* d) {
  auto* c = Ctx(d);
  Host().Console(c->Browser(), ArgText(d, 0), c->Url());
  return 0;
}

// document.write: the text goes to the browser's text view.
duk_ret_t NativeWrite(duk_context* d) {
  Host().Console(Ctx(d)->Browser(), ArgText(d, 0), kDocumentWriteSource);
  return 0;
}

// __cef_native_call(handlerId, name, this, arguments): the body of an extension's
// "native function".
duk_ret_t NativeExtensionCall(duk_context* d) {
  auto* c = Ctx(d);
  int hid = duk_get_int(d, 0);
  duk_size_t n = duk_get_length(d, 3);
  // Spreads the arguments object onto the stack behind the four fixed arguments. For f(7, "x") the
  // 7 lands at index 4 and "x" at 5, so the handler is invoked with this at 2, arguments from 4
  // and a count of 2.
  for (duk_size_t i = 0; i < n; ++i) duk_get_prop_index(d, 3, duk_uarridx_t(i));
  int r = c->InvokeHandler(c->HandlerById(hid), Wide(duk_get_string(d, 1)), 2, 4, duk_idx_t(n));
  if (r < 0) {
    // A negative result means the handler failed, and pendingError becomes a script exception. The
    // "%s" keeps percent signs in the message from being read as a format.
    duk_push_error_object(d, DUK_ERR_ERROR, "%s", c->pendingError.c_str());
    return duk_throw(d);
  }
  return r;
}

// Turns each "native function f(...);" of an extension into a function that calls the
// extension's handler with the name "f".
std::wstring BindNativeFunctions(const std::wstring& code, int handlerId) {
  // With handler id 3, "native function Add(a, b);" becomes "function Add() { return
  // __cef_native_call(3, 'Add', this, arguments); }". The parameter names can go because arguments
  // carries whatever the caller passed.
  static const std::wregex kNative(LR"(native\s+function\s+([A-Za-z_$][\w$]*)\s*\([^)]*\)\s*;)");
  return std::regex_replace(code, kNative,
                            L"function $1() { return __cef_native_call(" +
                                std::to_wstring(handlerId) + L", '$1', this, arguments); }");
}

}  // namespace

void InstallPageNatives(ContextImpl* ctx) {
  duk_context* d = ctx->duk();
  // The number is the argument count that Duktape enforces by padding with undefined. A request
  // call that leaves out asyncId therefore reads 0 and runs synchronously.
  static const duk_function_list_entry kNatives[] = {{"setTitle", GuardedNative<NativeSetTitle>, 1},
                                                     {"url", GuardedNative<NativeUrl>, 0},
                                                     {"navigate", GuardedNative<NativeNavigate>, 1},
                                                     {"setTimer", GuardedNative<NativeSetTimer>, 2},
                                                     {"request", GuardedNative<NativeRequest>, 5},
                                                     {"dialog", GuardedNative<NativeDialog>, 3},
                                                     {"open", GuardedNative<NativeOpen>, 2},
                                                     {"close", GuardedNative<NativeClose>, 0},
                                                     {"console", GuardedNative<NativeConsole>, 1},
                                                     {"write", GuardedNative<NativeWrite>, 1},
                                                     {nullptr, nullptr, 0}};
  // The natives live in the heap stash, which script code cannot reach, and are handed to the
  // bootstrap function alone.
  duk_push_heap_stash(d);
  duk_push_object(d);
  duk_put_function_list(d, -1, kNatives);
  duk_put_prop_string(d, -2, "natives");
  duk_pop(d);
  // This one has to be a global, since the rewritten extension code calls it by name.
  duk_push_c_function(d, GuardedNative<NativeExtensionCall>, 4);
  duk_put_global_string(d, "__cef_native_call");

  {
    ContextScope scope(ctx);
    duk_push_string(d, "bootstrap");
    // Evaluating the bootstrap must yield a function, which is then called with the global object
    // as this and the natives as its one argument. Each outcome, an error included, leaves a
    // single value on the stack for the pop below.
    if (duk_pcompile_string_filename(d, DUK_COMPILE_EVAL, kPageBootstrap) == 0 &&
        duk_pcall(d, 0) == DUK_EXEC_SUCCESS) {
      duk_push_global_object(d);
      duk_push_heap_stash(d);
      duk_get_prop_string(d, -1, "natives");
      // Takes the stash out from under the natives, leaving function, this and argument in the
      // order duk_pcall_method expects.
      duk_remove(d, -2);
      duk_pcall_method(d, 1);
    }
    duk_pop(d);
  }
  for (auto& ext : Engine::Get().Extensions()) {
    int hid = ext.handler ? ctx->AddHandler(ext.handler) : 0;
    std::wstring error;
    // A failing extension is recorded and the next one still runs. LoadDocument calls this
    // function before the page's own scripts, so these can use what the extensions define.
    if (!ctx->Run(BindNativeFunctions(ext.code, hid), L"extension:" + ext.name, &error)) {
      Host().Record(L"error: " + error);
    }
  }
}

}  // namespace standin
