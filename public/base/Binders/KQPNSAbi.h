#pragma once
// The calling contract of the maker's outside message-consumer module "KQPNSApi.dll" (and of
// its test double). Every export is stdcall and takes wide zero-terminated texts; each export
// is looked up by name at every call.
//
// Out texts: the caller allocates a buffer (kErrorBufferBytes, or kUniRegIdBufferBytes for the
// registration ID) and passes the address of the variable that points to it; the module writes
// a zero-terminated wide text into it (the caller terminates the buffer's last character
// before reading, whatever the module wrote).
// Results as JSON: the caller passes a callback and an empty text; the module calls the callback
// during the call with the JSON array text and that empty text (which the callback ignores).
// Filter: the module calls it with each message; it answers nonzero to keep the message.
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace binders::kqpns {

inline constexpr std::size_t kErrorBufferBytes = 1024;
inline constexpr std::size_t kUniRegIdBufferBytes = 64;

// One message: its members as texts by name (BSTR, freed by the caller; "" when missing).
struct IKQPNSMessage : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetText(const wchar_t* name, BSTR* value) = 0;  // 3
};

using JsonCallback = void(__stdcall*)(const wchar_t* json, const wchar_t* ignored);
using MessageFilter = std::uint8_t(__stdcall*)(IKQPNSMessage* message);

using Text = const wchar_t*;
using OutBuf = wchar_t**;

// "SetConfig": client ID, app ID, app secret, account type, account name, token, MAC address,
// company array, area code, 30, 60, out registration ID, out error. 0 = success.
using SetConfigFn = int(__stdcall*)(Text, Text, Text, Text, Text, Text, Text, Text, Text, int, int,
                                    OutBuf, OutBuf);
// "FetchEx": registration ID, type, count, callback, empty text, begin offset (in/out), end
// offset (in/out), out error, filter.
using FetchExFn = int(__stdcall*)(Text, Text, int, JsonCallback, Text, std::int64_t*, std::int64_t*,
                                  OutBuf, MessageFilter);
// "FetchOffsetEx": registration ID, type, count, offset, callback, empty text, end offset
// (in/out), out error, filter.
using FetchOffsetExFn = int(__stdcall*)(Text, Text, int, std::int64_t, JsonCallback, Text,
                                        std::int64_t*, OutBuf, MessageFilter);
// "HttpRequestFetch": registration ID, out error.
using HttpRequestFetchFn = int(__stdcall*)(Text, OutBuf);
// "GetLastNetFetchError": registration ID, out code text, out message text.
using GetLastNetFetchErrorFn = int(__stdcall*)(Text, OutBuf, OutBuf);
// "SendMsgReceipt": registration ID, message ID, receipt value, out error.
using SendMsgReceiptFn = int(__stdcall*)(Text, int, int, OutBuf);

}  // namespace binders::kqpns
