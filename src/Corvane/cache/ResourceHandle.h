#pragma once
// TkqCefResourceHandle: the handler of a cacheable request (a resource of a listed host or a
// page script). While the frame pre-loads, or while the network is down, it answers from the
// cache's stored files; otherwise, or when the cache has nothing, it loads the resource through
// an engine URL request (its client TKqCefUrlrequestClientOwn) and queues what it received for
// storing. A failed load is answered from the cache when it can be; the start page's failure
// with nothing cached ends as a load error the frame sees (for its offline page and http switch).
// Thread: the engine's I/O thread (the URL request's client calls arrive there too).
#include "cache/ResourceData.h"
#include "engine/CefResourceHandler.h"

namespace cache {

CefRefPtr<CefResourceHandler> NewResourceHandle(ResourceDataPtr record, bool preLoad);

}  // namespace cache
