#pragma once
// The stand-in's resource pipeline: a request goes to the client's resource handler, else to a
// registered scheme handler factory, else to the built-in loaders (file, about:blank, the
// network through WinHTTP). Handlers and factories run on the I/O thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/CefBrowser.h"
#include "engine/CefRequest.h"
#include "pageload/NetworkFetch.h"

namespace standin {

class LoadJob;
using LoadJobPtr = std::shared_ptr<LoadJob>;
// Called exactly once, on the I/O thread.
using LoadDone = std::function<void(pageload::LoadResult&&)>;

// Any thread. browser and frame may be null (URL requests).
LoadJobPtr StartLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     CefRefPtr<CefRequest> request, LoadDone done);
// Any thread; the job then ends with ERR_ABORTED unless it has already ended.
void CancelLoad(const LoadJobPtr& job);
// Text of an error code as the engine names it ("net::ERR_ABORTED").
std::wstring ErrorText(int code);
// Decodes a response body to text (UTF-8 unless the response or the page names GBK/GB2312).
std::wstring BodyText(const pageload::LoadResult& r);

}  // namespace standin
