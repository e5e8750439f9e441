/*
 * Holds the status, status text, MIME type, redirect target, headers and body of one answer, and
 * lets host code and plug-ins fill them in any order. The interface methods do their work in
 * lambdas run by WebCall or WebText, and raise their own failures there as WebError. The shortcuts
 * for success, error, bad request, redirect and update all end in Answer, which sets status and
 * text together. Headers and body come into being on first request, so even reading them through
 * the interface changes what HeaderMapIfMade and BodyIfMade report.
 */
#include "native/WebResponse.h"

#include "native/BodyText.h"
#include "native/VarRecText.h"
#include "native/WebCall.h"
#include "Win/Ansi.h"

namespace native {

TWebResponse::TWebResponse() = default;

TWebPostData* TWebResponse::Body() {
  if (!FBody) {
    // The callback holds the MIME cell weakly, so a body kept after its response does not keep the
    // cell alive; once the cell is gone, a type set on the body is dropped.
    std::weak_ptr<std::wstring> mime = FMimeType;
    FBody = win::MakeComObject<TWebPostData>([mime](const std::wstring& type) {
      if (auto cell = mime.lock()) *cell = type;
    });
  }
  return FBody.Get();
}

TWebStringMap* TWebResponse::HeaderMap() {
  if (!FHeaderMap) FHeaderMap = win::MakeComObject<TWebStringMap>();
  return FHeaderMap.Get();
}

// Replaces status and text only; a redirect target, headers or body set earlier stay as they are.
void TWebResponse::Answer(int status, const std::wstring& text) {
  FStatus = status;
  FStatusText = text;
}

void TWebResponse::Ok(const std::wstring& text) { Answer(200, text.empty() ? L"OK" : text); }
// Fail(L"disk full") gives 500 and "server error: disk full"; an empty text gives "server error!"
// with no dangling colon.
void TWebResponse::Fail(const std::wstring& text) {
  Answer(500, text.empty() ? L"server error!" : L"server error: " + text);
}
void TWebResponse::Refuse(const std::wstring& text) {
  Answer(400, text.empty() ? L"bad request!" : L"bad request: " + text);
}

HRESULT TWebResponse::GetRedirectUrl(BSTR* Result) {
  return WebText("IWebResponse.GetRedirectUrl", Result, [&] { return FRedirectUrl; });
}
HRESULT TWebResponse::GetStatus(std::int32_t* Result) {
  return WebCall("IWebResponse.GetStatus", [&] { *Out(Result) = FStatus; });
}
HRESULT TWebResponse::GetStatusText(BSTR* Result) {
  return WebText("IWebResponse.GetStatusText", Result, [&] { return FStatusText; });
}
HRESULT TWebResponse::GetMimeType(BSTR* Result) {
  return WebText("IWebResponse.GetMimeType", Result, [&] { return *FMimeType; });
}

HRESULT TWebResponse::GetHeader(BSTR Name, BSTR* Result) {
  return WebCall("IWebResponse.GetHeader", [&] {
    // Looking up a header makes the map if there was none; an absent name reads as empty text, not
    // as an error.
    const std::wstring value = HeaderMap()->Value(web::TextOf(Name));
    web::StoreText(Out(Result), value.data(), value.size());
  });
}

HRESULT TWebResponse::GetHeaderMap(IWebStringMap** Result) {
  return WebCall("IWebResponse.GetHeaderMap", [&] {
    Out(Result);
    HeaderMap()->QueryInterface(__uuidof(IWebStringMap), reinterpret_cast<void**>(Result));
  });
}

HRESULT TWebResponse::GetBody(IWebPostData** Result) {
  return WebCall("IWebResponse.GetBody", [&] {
    Out(Result);
    Body()->QueryInterface(__uuidof(IWebPostData), reinterpret_cast<void**>(Result));
  });
}

HRESULT TWebResponse::SetRedirectUrl(BSTR Value) {
  return WebCall("IWebResponse.SetRedirectUrl", [&] { FRedirectUrl = web::TextOf(Value); });
}
HRESULT TWebResponse::SetStatus(std::int32_t Value) {
  return WebCall("IWebResponse.SetStatus", [&] { FStatus = Value; });
}
HRESULT TWebResponse::SetStatusText(BSTR Value) {
  return WebCall("IWebResponse.SetStatusText", [&] { FStatusText = web::TextOf(Value); });
}
HRESULT TWebResponse::SetMimeType(BSTR Value) {
  return WebCall("IWebResponse.SetMimeType", [&] { *FMimeType = web::TextOf(Value); });
}

HRESULT TWebResponse::Assign(IWebResponse* AResponse) {
  return WebCall("IWebResponse.Assign", [&] {
    TWebResponse* other = HostObject<TWebResponse>(AResponse);
    if (!other) throw WebError(L"the response is not one of the host's");
    if (other == this) return;
    FStatus = other->FStatus;
    FStatusText = other->FStatusText;
    *FMimeType = *other->FMimeType;
    // Map and body are shared, not copied: a header appended through either response afterwards
    // shows in both. Where the other has none yet, the pointer becomes null and each response
    // makes its own later.
    FHeaderMap = other->FHeaderMap;
    FBody = other->FBody;
  });
}

HRESULT TWebResponse::IsOK(WebBool* Result) {
  // Both ends count: 200 and 299 are OK, while a redirect's 302 and the initial 0 are not.
  return WebCall("IWebResponse.IsOK", [&] { *Out(Result) = FStatus >= 200 && FStatus <= 299; });
}
HRESULT TWebResponse::OK(BSTR StatusText) {
  return WebCall("IWebResponse.OK", [&] { Ok(web::TextOf(StatusText)); });
}
HRESULT TWebResponse::Error(BSTR StatusText) {
  return WebCall("IWebResponse.Error", [&] { Fail(web::TextOf(StatusText)); });
}
HRESULT TWebResponse::BadRequest(BSTR StatusText) {
  return WebCall("IWebResponse.BadRequest", [&] { Refuse(web::TextOf(StatusText)); });
}
HRESULT TWebResponse::RedirectTo(BSTR Url, std::int32_t Status) {
  return WebCall("IWebResponse.RedirectTo", [&] {
    // The status is stored as given, with no check that it is a redirect code.
    Answer(Status, L"redirect");
    FRedirectUrl = web::TextOf(Url);
  });
}
HRESULT TWebResponse::Update(std::int32_t Status, BSTR StatusText) {
  return WebCall("IWebResponse.Update", [&] { Answer(Status, web::TextOf(StatusText)); });
}

HRESULT TWebResponse::UpdateFmt(std::int32_t Status, BSTR StatusText, const TWebVarRec* Args,
                                std::int32_t ArgsHigh) {
  return WebCall("IWebResponse.UpdateFmt",
                 [&] { Answer(Status, FormatFromArgs(web::TextOf(StatusText), Args, ArgsHigh)); });
}

std::wstring FormatFromArgs(const std::wstring& format, const TWebVarRec* args, std::int32_t high) {
  std::vector<FormatArg> list;
  // `high` is the last index, not the count: 1 reads args[0] and args[1], and -1 reads nothing, so
  // `args` is not touched.
  for (std::int32_t i = 0; i <= high; ++i) list.push_back(FormatArgOf(args[i]));
  try {
    return FormatText(format, list);
  } catch (const FormatError& e) {
    throw WebError(win::Utf8ToWide(e.what()));
  }
}

}  // namespace native
