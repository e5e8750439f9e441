/*
 * Builds the record of one requested resource, converting each wide text to ANSI and deriving the
 * file extension and the store folder from the arguments.
 */
#include "cache/ResourceData.h"

#include "Win/Ansi.h"
#include "cache/CacheText.h"

namespace cache {

ResourceDataPtr NewFrameRecord(const std::wstring& url, HWND frame, const std::wstring& bufferRoot,
                               const std::wstring& folder, const std::wstring& host,
                               bool pageScript) {
  auto record = std::make_shared<TKqResoureData>();
  record->sUrl = win::WideToAnsi(url);
  record->iCefHandle = frame;
  record->sFileExt = win::WideToAnsi(UrlFileExt(url));
  record->bIsPsScript = pageScript;
  record->sBufferDir = win::WideToAnsi(folder);
  record->sBufferHost = win::WideToAnsi(host);
  record->sStoreRoot = win::WideToAnsi(bufferRoot + folder + L"\\");
  // Provisional: once the network's headers arrive, the handler replaces it with what MakeIndexKey
  // returns.
  record->sIndexKey = record->sUrl;
  if (pageScript) record->script.SetUrl(record->sUrl);
  return record;
}

}  // namespace cache
