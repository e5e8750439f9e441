#pragma once
// The HTTP client's interfaces and records, shared by every module that builds the client in.
//
// Modules built from this repository share one C++ runtime (the shared posix mingw libstdc++),
// so texts cross these interfaces as std::wstring. Overloaded operations carry distinct names so
// the slot order cannot shift; the order is pinned by a test.
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>

namespace http {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

enum class THttpAccessType : BYTE {
  hatUseIEConfig = 0,       // the current user's Internet settings
  hatDirectToInternet = 1,  // no proxy
  hatUseWinHttpConfig = 2,  // WinHTTP's default proxy configuration
  hatUseProxy = 3,          // the named proxy (Proxy)
};

// A URL split by the system's URL cracker.
struct TURLParts {
  int32_t nScheme = 0;  // 1 HTTP, 2 HTTPS, other values for other schemes
  std::wstring Scheme;
  std::wstring HostName;
  int32_t Port = 0;
  std::wstring UserName;
  std::wstring Password;
  std::wstring UrlPath;
  std::wstring ExtraInfo;  // the query with its "?" and any fragment
};

enum TFileTranState : BYTE { dsBefore = 0, dsExecuting = 1, dsComplete = 2, dsError = 3 };

// What a download reports to its notification handler.
struct THttpDownloadInfo {
  std::wstring URL;
  TFileTranState State = dsBefore;
  int64_t WorkCount = 0;  // bytes of the file present so far
  int64_t Count = 0;      // announced size, 0 when unknown
  std::wstring CountStr;
  void* Param = nullptr;
  std::wstring StatusText;  // error text for dsError
  int64_t LeftTime = -1;    // ms, -1 unknown
  std::wstring LeftTimeStr;
  int64_t Speed = 0;  // bytes per second
  std::wstring SpeedStr;
  BYTE NoUpdate = 0;    // the target was already up to date
  int32_t Result = -1;  // the call's result so far
};

struct IHttpClient;
struct IHttpHeader;

// Method pointers {Code, Data}: the callee calls Code(Data, args...).
struct TDownloadNotifyEvent {
  // Abort is 0 on entry; the handler sets it non-zero to stop the download.
  void(__stdcall* Code)(void* Data, const THttpDownloadInfo* AInfo, BYTE* Abort) = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
};

struct TOnResumeBrokenTransfer {
  void(__stdcall* Code)(void* Data, IHttpClient* Sender, std::wstring* AUrl,
                        std::wstring* AFileName, void** AParam, const wchar_t* AMethod,
                        IHttpHeader** AHeader, uint64_t* StartSize, uint64_t* ContentLen,
                        BYTE* ANeedResumeBrokenTransfer, BYTE* bHandled) = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
};

// {29860DBB-1EF2-4C14-B506-F14F6EF944F2}
struct IHttpHeader : IUnknown {
  virtual int STDMETHODCALLTYPE Count() = 0;
  virtual std::wstring STDMETHODCALLTYPE Names(int Index) = 0;
  virtual std::wstring STDMETHODCALLTYPE Values(const std::wstring& Name) = 0;
  virtual std::wstring STDMETHODCALLTYPE ValueFromIndex(int Index) = 0;
  virtual std::wstring STDMETHODCALLTYPE ContentType() = 0;
  virtual double STDMETHODCALLTYPE LastModified() = 0;
  // An empty value removes the line.
  virtual void STDMETHODCALLTYPE SetValues(const std::wstring& Name, const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetValueFromIndex(int Index, const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetContentType(const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetLastModified(double Value) = 0;
  virtual void STDMETHODCALLTYPE Clear() = 0;
  virtual int STDMETHODCALLTYPE IndexOfName(const std::wstring& Name) = 0;
  virtual void STDMETHODCALLTYPE Delete(int Index) = 0;
  virtual int STDMETHODCALLTYPE Remove(const std::wstring& Name) = 0;
  // Delimiter 0: split at line breaks; otherwise delimited text (quotes group, spaces split).
  virtual void STDMETHODCALLTYPE SetText(const std::wstring& Text, wchar_t Delimiter) = 0;
  virtual void STDMETHODCALLTYPE SetTextUtf8(const char* Bytes, wchar_t Delimiter) = 0;
  virtual std::wstring STDMETHODCALLTYPE Text() = 0;
};

// {17447337-0737-4A11-981B-73C885598DCD}
// Threads: the settings (getters, setters, Clone, Clear) may be used from any thread; a request
// or download runs wholly on its calling thread. LastError and the retry counter belong to the
// object, so concurrent requests should each use a Clone.
struct IHttpClient : IUnknown {
  virtual std::wstring STDMETHODCALLTYPE Agent() = 0;
  virtual THttpAccessType STDMETHODCALLTYPE AccessType() = 0;
  virtual uint32_t STDMETHODCALLTYPE TimeOut() = 0;
  virtual uint32_t STDMETHODCALLTYPE ConnectTimeOut() = 0;
  virtual std::wstring STDMETHODCALLTYPE Proxy() = 0;
  virtual std::wstring STDMETHODCALLTYPE ProxyUser() = 0;
  virtual std::wstring STDMETHODCALLTYPE ProxyPassword() = 0;
  virtual int64_t STDMETHODCALLTYPE MaxDownloadSize() = 0;
  virtual uint32_t STDMETHODCALLTYPE DownloadBufferSize() = 0;
  virtual uint32_t STDMETHODCALLTYPE DownloadRequestTimes() = 0;
  virtual bool STDMETHODCALLTYPE ResumeBrokenTransfer() = 0;
  virtual TOnResumeBrokenTransfer STDMETHODCALLTYPE OnResumeBrokenTransfer() = 0;
  virtual std::wstring STDMETHODCALLTYPE LastError() = 0;
  virtual void STDMETHODCALLTYPE SetAgent(const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetAccessType(THttpAccessType Value) = 0;
  virtual void STDMETHODCALLTYPE SetTimeOut(uint32_t Value) = 0;
  virtual void STDMETHODCALLTYPE SetConnectTimeOut(uint32_t Value) = 0;
  virtual void STDMETHODCALLTYPE SetProxy(const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetProxyUser(const std::wstring& Value) = 0;
  virtual void STDMETHODCALLTYPE SetProxyPassword(const std::wstring& Value) = 0;
  virtual IHttpClient* STDMETHODCALLTYPE SetMaxDownloadSize(int64_t Value) = 0;
  virtual void STDMETHODCALLTYPE SetDownloadBufferSize(uint32_t Value) = 0;
  virtual void STDMETHODCALLTYPE SetDownloadRequestTimes(uint32_t Value) = 0;
  virtual void STDMETHODCALLTYPE SetResumeBrokenTransfer(bool Value) = 0;
  virtual IHttpClient* STDMETHODCALLTYPE
  SetOnResumeBrokenTransfer(TOnResumeBrokenTransfer Value) = 0;
  virtual void STDMETHODCALLTYPE Clone(IHttpClient** Out) = 0;
  virtual void STDMETHODCALLTYPE Clear() = 0;
  virtual bool STDMETHODCALLTYPE TestConnection(const std::wstring& AURL,
                                                IHttpHeader* ReqHeaders) = 0;
  virtual bool STDMETHODCALLTYPE CrackUrl(const std::wstring& AUrl, TURLParts& AURLParts) = 0;
  virtual std::wstring STDMETHODCALLTYPE CreateTempFileName(const std::wstring& AExt) = 0;
  // 0 done (downloaded or already up to date), 1 stopped by the handler, -1 failed.
  virtual int32_t STDMETHODCALLTYPE DownloadFile(const std::wstring& AUrl,
                                                 const std::wstring& AFileName,
                                                 TDownloadNotifyEvent ADownloadNotify, void* AParam,
                                                 IHttpHeader* AHeaders) = 0;
  virtual bool STDMETHODCALLTYPE DeleteDownloadFile(const std::wstring& AFileName) = 0;
  virtual std::wstring STDMETHODCALLTYPE
  GetDownloadConfigFile(const std::wstring& ADownloadFile) = 0;
  virtual std::wstring STDMETHODCALLTYPE GetTempDownloadFile(const std::wstring& ADownloadFile) = 0;
  virtual int64_t STDMETHODCALLTYPE GetDownloadFileSize(const std::wstring& ADownloadFile) = 0;
  virtual bool STDMETHODCALLTYPE GetText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                         IHttpHeader* ResHeaders, std::wstring& AResponse) = 0;
  virtual bool STDMETHODCALLTYPE GetStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                           IHttpHeader* ResHeaders, IStream* AResponse) = 0;
  virtual bool STDMETHODCALLTYPE PostText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                          IHttpHeader* ResHeaders, const std::wstring& ARequest,
                                          std::wstring& AResponse) = 0;
  virtual bool STDMETHODCALLTYPE PostStreamText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                                IHttpHeader* ResHeaders, IStream* ARequest,
                                                std::wstring& AResponse) = 0;
  virtual bool STDMETHODCALLTYPE PostTextStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                                IHttpHeader* ResHeaders,
                                                const std::wstring& ARequest,
                                                IStream* AResponse) = 0;
  virtual bool STDMETHODCALLTYPE PostStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                            IHttpHeader* ResHeaders, IStream* ARequest,
                                            IStream* AResponse) = 0;
  virtual bool STDMETHODCALLTYPE Request(const std::wstring& Method, const std::wstring& URL,
                                         IHttpHeader* ReqHeaders, IHttpHeader* ResHeaders,
                                         const std::wstring& ARequest, std::wstring& Response) = 0;
};

}  // namespace http

__CRT_UUID_DECL(http::IHttpHeader, 0x29860DBB, 0x1EF2, 0x4C14, 0xB5, 0x06, 0xF1, 0x4F, 0x6E, 0xF9,
                0x44, 0xF2)
__CRT_UUID_DECL(http::IHttpClient, 0x17447337, 0x0737, 0x4A11, 0x98, 0x1B, 0x73, 0xC8, 0x85, 0x59,
                0x8D, 0xCD)

namespace http {

// The process-wide client, created once on first use (thread-safe).
IHttpClient* SharedHttpClient();
// A new client with default settings.
ComRef<IHttpClient> NewHttpClient();
// A new empty header list.
ComRef<IHttpHeader> NewHttpHeader();

}  // namespace http
