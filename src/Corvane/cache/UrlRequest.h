#pragma once
// The export UrlRequest: a synchronous HTTP GET for the host program. Called on the host's main
// thread, whose messages keep flowing while it waits.
#include <string>

namespace cache {

// 1 with the response text in `result` when the GET succeeded within the wait (at least
// kUrlRequestMinWaitMs); 0 when it failed or no answer came in time (logged).
int UrlRequest(const char* url, int timeoutMs, std::string* result);

}  // namespace cache
