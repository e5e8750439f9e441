#pragma once
// HTTP requests with multipart form data as named background workers. Main thread.
#include <string>

#include "OsTools/OleVariant.h"

namespace nimbrel::machine {

// Sends the data members (a JSON object text) as multipart form data with the header members
// as request headers; the callback gets (result, response text). Always true.
bool PostMultipartFormData(const std::wstring& url, const std::wstring& header,
                           const std::wstring& data, const ostools::OleVariant& onDone);
bool GetMultipartFormData(const std::wstring& url, const std::wstring& header,
                          const ostools::OleVariant& onDone);

}  // namespace nimbrel::machine
