// The face's process-wide functions and Create functions inside the stand-in engine: its own
// objects, made directly (the application reaches the same objects through the exports).
#include "BrowserImpl.h"
#include "CommandLineImpl.h"
#include "Engine.h"
#include "URLRequestImpl.h"
#include "V8Impl.h"
#include "engine/values/ValueObjects.h"

// The values:: makers stand behind this group; CefResponse::Create in LoadJob, for one, ends up in
// NewResponse.
CefRefPtr<CefRequest> CefRequest::Create() { return values::NewRequest(); }
CefRefPtr<CefPostData> CefPostData::Create() { return values::NewPostData(); }
CefRefPtr<CefPostDataElement> CefPostDataElement::Create() { return values::NewPostDataElement(); }
CefRefPtr<CefResponse> CefResponse::Create() { return values::NewResponse(); }
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
  return values::NewBinaryValue(data, data_size);
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return values::NewDictionaryValue(); }
CefRefPtr<CefListValue> CefListValue::Create() { return values::NewListValue(); }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return values::NewProcessMessage(name);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return standin::NewPrimitiveUndefined(); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return standin::NewPrimitiveNull(); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { return standin::NewBool(value); }
// JavaScript has one number type, so the three numeric creators share NewNumber. A double holds
// every int32 and uint32 exactly, up to 4294967295.
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) { return standin::NewNumber(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) { return standin::NewNumber(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { return standin::NewNumber(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& date) { return standin::NewDate(date); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return standin::NewString(value);
}
CefRefPtr<CefV8Value> CefV8Value::CreateObject() { return standin::NewObject(); }
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) { return standin::NewArray(length); }
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
  return standin::NewFunction(name, handler);
}
// Current and entered context are the same thing here: both come from CurrentContext, and both are
// null where InContext is false.
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return standin::CurrentContext().get();
}
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return standin::CurrentContext().get();
}
bool CefV8Context::InContext() { return standin::CurrentContext() != nullptr; }

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager() {
  return standin::Engine::Get().CookieManager();
}
CefRefPtr<CefURLRequest> CefURLRequest::Create(CefRefPtr<CefRequest> request,
                                               CefRefPtr<CefURLRequestClient> client) {
  return standin::StartURLRequest(request, client);
}
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  // A separate object on each call, whereas GetGlobalCommandLine hands out the one the engine
  // holds.
  return new standin::CommandLineImpl;
}
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return standin::Engine::Get().CommandLine();
}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings) {
  // Both variants go through CreateBrowserNow with the same arguments, so this one too has made
  // the browser, or failed, by the time it returns; it reports success in place of the pointer.
  return standin::CreateBrowserNow(windowInfo, client, url, settings, false) != nullptr;
}
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                        CefRefPtr<CefClient> client,
                                                        const CefString& url,
                                                        const CefBrowserSettings& settings) {
  return standin::CreateBrowserNow(windowInfo, client, url, settings, false).get();
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  standin::Engine& engine = standin::Engine::Get();
  // Nothing is queued for a null task or while the engine is not initialized, and false tells the
  // caller that the task will not run.
  if (!task || !engine.Initialized()) return false;
  // The lambda holds a reference, so the task lives until it has run, whatever the caller does
  // with its own.
  auto run = [task] { task->Execute(); };
  switch (threadId) {
    // No outcome is taken from PostUi, so a UI task reports true; the other cases pass on what
    // their post call answers.
    case TID_UI: engine.PostUi(run); return true;
    case TID_IO: return engine.PostIo(run);
    case TID_RENDERER: return engine.PostRender(run);
    // The remaining ids share one route: a TID_FILE task goes where LoadJob posts its network
    // fetches.
    default: return engine.PostNetwork(run);
  }
}

bool CefCurrentlyOn(CefThreadId threadId) {
  standin::Engine& engine = standin::Engine::Get();
  switch (threadId) {
    case TID_UI: return engine.OnUi();
    case TID_IO: return engine.OnIo();
    case TID_RENDERER: return engine.OnRender();
    // Only the three threads above are told apart; another id gives false whichever thread asks.
    default: return false;
  }
}
