#pragma once
// The engine's value objects as the stand-ins make them: requests, post data, responses, binary,
// dictionary and list values and process messages, held in memory. The stand-in engine answers
// the engine's create functions with them; the IE stand-in uses them for its page loads. Any
// thread (each object locks what it shares).
#include "engine/CefProcessMessage.h"
#include "engine/CefRequest.h"
#include "engine/CefValues.h"

namespace values {

CefRefPtr<CefRequest> NewRequest();
CefRefPtr<CefPostData> NewPostData();
CefRefPtr<CefPostDataElement> NewPostDataElement();
CefRefPtr<CefResponse> NewResponse();
CefRefPtr<CefBinaryValue> NewBinaryValue(const void* data, size_t data_size);
CefRefPtr<CefDictionaryValue> NewDictionaryValue();
CefRefPtr<CefListValue> NewListValue();
CefRefPtr<CefProcessMessage> NewProcessMessage(const CefString& name);

// The resource type of a request the stand-in made itself (the engine sets it for its own
// requests; the interface has no setter). Requests of others are left alone.
void SetResourceType(const CefRefPtr<CefRequest>& request, cef_resource_type_t type);

}  // namespace values
