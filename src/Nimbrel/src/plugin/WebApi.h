#pragma once
// The plug-in's side of the interface set: host operations that fail come back as a WebError
// carrying the host's message, so that the plug-in's code reads as plain calls.
#include <stdexcept>
#include <string>

#include "Web/WebNativeCall.h"
#include <wrl/client.h>

namespace nimbrel::plugin {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

// A host operation failed (message: UTF-8).
class WebError : public std::runtime_error {
 public:
  explicit WebError(const std::wstring& message);
};

// Throws WebError with the host's message when `hr` failed.
void Check(HRESULT hr);

// The message of the exception being handled, for error answers and log lines. Only inside a
// catch block.
std::wstring CurrentExceptionText();

std::wstring GetMethod(IWebRequest* request);
std::wstring GetSubPath(IWebRequest* request);
std::wstring GetUrl(IWebRequest* request);
// The first request header of that name, URL-decoded by the host; "" when absent.
std::wstring GetHeader(IWebRequest* request, const std::wstring& name);
ComRef<IWebPostData> GetBody(IWebResponse* response);

// Answers that never fail their caller (the response is the host's; a failing host leaves
// nothing more to do).
void AnswerError(IWebResponse* response, const std::wstring& message);
void AnswerStatus(IWebResponse* response, int status, const std::wstring& text);

}  // namespace nimbrel::plugin
