/*
 * Turns C++ calls into calls of the framework library's exports. A wrapper gets the address from
 * its own ProcSlot, cast to the type of the declared prototype, then converts the arguments and
 * the answer: bool to 1 or 0, std::string to a character pointer, a raw context reference to a
 * ComPtr. The first use of a slot may load the library, so EFrameworkLoad can come out of a
 * wrapper before its export runs.
 */
#include "framework/Corvane.h"

#include <cstdint>
#include <memory>

#include "Win/Ansi.h"
#include "Win/HandleFields.h"
#include "corvane/CorvaneApi.h"
#include "framework/Application.h"
#include "framework/FrameworkLibrary.h"

namespace velmont::framework {

bool TCorvane::InitWebCore(const std::string& manifest, bool bAppSetMainForm,
                           bool bAutoInitAppcation) {
  // decltype does not evaluate its operand: the prototype supplies the type without making the
  // program link against the export.
  auto fn = initWebCore_.As<decltype(&::InitWebCore)>("InitWebCore");
  // Application().Initialize() must have run before this; until then the handle is null and the
  // flag has no effect.
  const HWND app = bAutoInitAppcation ? Application().Handle() : nullptr;
  return fn(app, bAppSetMainForm ? 1 : 0, ::GetModuleHandleW(nullptr), manifest.c_str()) != 0;
}

// The handler carries a bare receiver pointer (see MakeHostHandler), so the receiver must stay
// alive as long as the framework can send events.
HWND TCorvane::InitMainForm(bool bNeedShowMain, void* userContext,
                            corvane::TProcWebBrowserEventEx handler, const std::string& params) {
  auto fn = initMainForm_.As<decltype(&::InitMainForm)>("InitMainForm");
  return fn(bNeedShowMain ? 1 : 0, userContext, handler, const_cast<char*>(params.c_str()));
}

void TCorvane::AppRun() { appRun_.As<decltype(&::AppRun)>("AppRun")(); }

std::string TCorvane::GetControlParams(const std::string& config, const std::string& section,
                                       const std::string& key, const std::string& def) {
  auto fn = getControlParams_.As<decltype(&::GetControlParams)>("GetControlParams");
  // A fresh buffer per call; its first byte cleared so a false answer reads as "".
  auto reply = std::make_unique_for_overwrite<char[]>(kControlParamsReplyBytes);
  reply[0] = '\0';
  if (!fn(config.c_str(), section.c_str(), key.c_str(), def.c_str(), reply.get())) return {};
  // Forces an end inside the buffer, so the copy below cannot read past it; the longest value
  // returned is 5,242,879 bytes. The buffer is not zeroed on allocation, so nothing else
  // guarantees a terminator.
  reply[kControlParamsReplyBytes - 1] = '\0';
  return std::string(reply.get());
}

bool TCorvane::SetControlParams(const std::string& config, const std::string& section,
                                const std::string& key, const std::string& value) {
  auto fn = setControlParams_.As<decltype(&::SetControlParams)>("SetControlParams");
  return fn(config.c_str(), section.c_str(), key.c_str(), value.c_str()) != 0;
}

ComPtr<IAppContext> TCorvane::GetAppContext() {
  auto fn = getAppContext_.As<decltype(&::GetAppContext)>("GetAppContext");
  IAppContext* raw = nullptr;
  fn(&raw);
  // If the export leaves raw null, the result is an empty pointer, which callers have to test as
  // TJsCaller::CallRegisterFun does.
  return Adopt(raw);
}

void TCorvane::WriteLog(std::string_view ansiText) {
  // A string_view need not end in a zero byte, but the export takes a C string; the copy supplies
  // the terminator.
  const std::string line(ansiText);
  writeLog_.As<decltype(&::WriteLog)>("WriteLog")(line.c_str());
}

void TCorvane::WriteLogW(std::wstring_view text) { WriteLog(win::WideToAnsi(text)); }

bool TCorvane::UpdateApp(const std::string& entryNames, int installType) {
  auto fn = updateApp_.As<decltype(&::UpdateApp)>("UpdateApp");
  // The export ignores both 32-bit words; the text goes by its address where that fits.
  return fn(static_cast<int>(win::AddressField(entryNames.c_str())), installType) != 0;
}

bool TCorvane::UrlRequest(const std::string& url, int timeoutMs, std::string& reply) {
  auto fn = urlRequest_.As<decltype(&::UrlRequest)>("UrlRequest");
  return fn(url.c_str(), timeoutMs, &reply) != 0;
}

int TCorvane::FormShowModal(void* userContext, bool bUseIE, const std::string& url,
                            corvane::TProcWebBrowserEventEx handler, IAppContext* context) {
  auto fn = formShowModal_.As<decltype(&::FormShowModal)>("FormShowModal");
  return fn(userContext, bUseIE ? 1 : 0, url.c_str(), handler, context);
}

TCorvane& Corvane() {
  // A local static is constructed once even when several threads make the first call together.
  static TCorvane instance;
  return instance;
}

}  // namespace velmont::framework
