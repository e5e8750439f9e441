/*
 * Turns the host's HRESULT and BSTR calls into functions that return plain values or throw
 * WebError. The getters pass the host's result through Check before they use what it returned. The
 * two Answer functions drop that result, so a host failure there stays unnoticed.
 */
#include "WebApi.h"

#include <exception>

#include "Json/JsonIntf.h"
#include "Text/Utf.h"

namespace nimbrel::plugin {

WebError::WebError(const std::wstring& message) : std::runtime_error(text::WideToUtf8(message)) {}

void Check(HRESULT hr) {
  if (FAILED(hr)) throw WebError(web::TakeErrorText(hr));
}

std::wstring CurrentExceptionText() {
  try {
    // Rethrows the exception in flight to sort it by type; with none being handled, this would end
    // the program.
    throw;
  } catch (const json::EJsonException& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return text::Utf8ToWide(e.what());
  } catch (...) {
    return L"unknown exception";
  }
}

std::wstring GetMethod(IWebRequest* request) {
  web::Bstr text;
  Check(request->GetMethod(text.put()));
  return text.str();
}

std::wstring GetSubPath(IWebRequest* request) {
  web::Bstr text;
  Check(request->GetSubPath(text.put()));
  return text.str();
}

std::wstring GetUrl(IWebRequest* request) {
  web::Bstr text;
  Check(request->GetUrl(text.put()));
  return text.str();
}

std::wstring GetHeader(IWebRequest* request, const std::wstring& name) {
  web::Bstr key(name);
  web::Bstr text;
  Check(request->GetHeader(key.get(), text.put()));
  return text.str();
}

ComRef<IWebPostData> GetBody(IWebResponse* response) {
  ComRef<IWebPostData> body;
  Check(response->GetBody(body.GetAddressOf()));
  // A success code with a null body also becomes an error, so callers use the result without a
  // test.
  if (!body) throw WebError(L"response has no body");
  return body;
}

void AnswerError(IWebResponse* response, const std::wstring& message) {
  web::Bstr text(message);
  response->Error(text.get());
}

void AnswerStatus(IWebResponse* response, int status, const std::wstring& text) {
  web::Bstr statusText(text);
  response->Update(status, statusText.get());
}

}  // namespace nimbrel::plugin
