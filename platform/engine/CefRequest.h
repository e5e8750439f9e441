/*
 * Declares the abstract data objects that describe a web request and its answer. Content goes into
 * post data elements, these are collected in a post data object, and that is attached to a request
 * together with its URL, method and headers; a response carries status, MIME type and headers
 * back. Objects come from the static Create functions, which return null while no engine library
 * is bound.
 */
#pragma once
// Requests, their post data and responses. Plain data objects: any thread may use them.
#include <map>
#include <vector>

#include "CefBase.h"

using CefStringMultimap = std::multimap<CefString, CefString>;

// One piece of a request body: empty, a file named by path, or bytes in memory. GetType tells
// which, and so whether GetFile or the byte methods apply.
class CefPostDataElement : public virtual CefBase {
 public:
  static CefRefPtr<CefPostDataElement> Create();
  virtual bool IsReadOnly() = 0;
  virtual void SetToEmpty() = 0;
  virtual void SetToFile(const CefString& fileName) = 0;
  virtual void SetToBytes(size_t size, const void* bytes) = 0;
  virtual cef_postdataelement_type_t GetType() = 0;
  virtual CefString GetFile() = 0;
  virtual size_t GetBytesCount() = 0;
  // The size is the room in the caller's buffer, and the result is the number of bytes copied. Ask
  // GetBytesCount first to make the buffer large enough.
  virtual size_t GetBytes(size_t size, void* bytes) = 0;
};

class CefPostData : public virtual CefBase {
 public:
  using ElementVector = std::vector<CefRefPtr<CefPostDataElement>>;
  static CefRefPtr<CefPostData> Create();
  virtual bool IsReadOnly() = 0;
  virtual size_t GetElementCount() = 0;
  virtual void GetElements(ElementVector& elements) = 0;
  virtual bool RemoveElement(CefRefPtr<CefPostDataElement> element) = 0;
  virtual bool AddElement(CefRefPtr<CefPostDataElement> element) = 0;
  virtual void RemoveElements() = 0;
};

class CefRequest : public virtual CefBase {
 public:
  using HeaderMap = CefStringMultimap;
  static CefRefPtr<CefRequest> Create();
  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  virtual CefString GetMethod() = 0;
  virtual void SetMethod(const CefString& method) = 0;
  virtual CefRefPtr<CefPostData> GetPostData() = 0;
  virtual void SetPostData(CefRefPtr<CefPostData> postData) = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
  // Sets four parts in one call; flags and the first-party URL keep their own setters.
  virtual void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
                   const HeaderMap& headerMap) = 0;
  virtual int GetFlags() = 0;  // cef_urlrequest_flags_t
  virtual void SetFlags(int flags) = 0;
  virtual CefString GetFirstPartyForCookies() = 0;
  virtual void SetFirstPartyForCookies(const CefString& url) = 0;
  virtual cef_resource_type_t GetResourceType() = 0;
  virtual cef_transition_type_t GetTransitionType() = 0;
};

class CefResponse : public virtual CefBase {
 public:
  using HeaderMap = CefStringMultimap;
  static CefRefPtr<CefResponse> Create();
  virtual bool IsReadOnly() = 0;
  virtual int GetStatus() = 0;
  virtual void SetStatus(int status) = 0;
  virtual CefString GetStatusText() = 0;
  virtual void SetStatusText(const CefString& statusText) = 0;
  virtual CefString GetMimeType() = 0;
  virtual void SetMimeType(const CefString& mimeType) = 0;
  virtual CefString GetHeader(const CefString& name) = 0;  // name compared without case
  // The map is a multimap, so a repeated header keeps one entry per value. Its keys compare by
  // exact text: "Accept" and "accept" are different keys here, though GetHeader treats them alike.
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
};
