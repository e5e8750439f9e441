#pragma once
// The plug-in entry points of the framework library itself: a `native` URL that names the
// library's own file reaches them. Its class registry is empty and it carries no client
// script, so every request is answered 404. They use only the interface set, like any plug-in.
#include "Web/WebNativeCall.h"

namespace native {

// 404 "[<sub-path>] not found!"; FreeModule false; answers false.
WebBool OwnLoadResource(IWebContext* context, IWebRequest* request, IWebResponse* response,
                        WebBool* freeModule);
// 404 "resource [NativeRequire.js] not found!"; answers false.
WebBool OwnResourceRequire(IWebContext* context, IWebRequest* request, IWebResponse* response);

}  // namespace native
