/*
 * Keeps a frame's script records in a locked list and recognises the requests that fetch them.
 */
#include "frame/PageScripts.h"

#include "Text/Utf.h"
#include "cache/CacheText.h"

namespace frame {

void TResourceDataList::Add(ResourceDataPtr record) {
  std::lock_guard lock(m_);
  items_.push_back(std::move(record));
}

void TResourceDataList::Clear() {
  // Declared before the lock, so the old records are released after it is freed.
  std::vector<ResourceDataPtr> dropped;
  std::lock_guard lock(m_);
  dropped.swap(items_);
}

std::vector<ResourceDataPtr> TResourceDataList::Items() {
  std::lock_guard lock(m_);
  return items_;
}

bool IsPageScriptRequest(CefRefPtr<CefRequest> request) {
  if (request->GetResourceType() != RT_SCRIPT) return false;
  return text::WideEqualsNoCase(cache::UrlFileExt(request->GetURL().ToWString()), L".pas");
}

}  // namespace frame
