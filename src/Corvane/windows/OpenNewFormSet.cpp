/*
 * Copies the window-opening record to and from raw bytes, and its fixed text fields to and from
 * strings.
 */
#include "windows/OpenNewFormSet.h"

#include <algorithm>
#include <cstring>

namespace windows {

std::string TOpenNewFormSet::Url() const {
  const char* end = static_cast<const char*>(std::memchr(sUrl, 0, kUrlBytes));
  return std::string(sUrl, end ? end : sUrl + kUrlBytes);
}

void TOpenNewFormSet::SetUrl(std::string_view ansiUrl) {
  std::memset(sUrl, 0, kUrlBytes);
  std::memcpy(sUrl, ansiUrl.data(), std::min(ansiUrl.size(), kUrlBytes - 1));
}

std::string TOpenNewFormSet::FrameCode() const {
  // A four-character code fills the field and leaves no terminator, so the search is bounded by
  // the field's size.
  const char* end = static_cast<const char*>(std::memchr(frameCode, 0, sizeof frameCode));
  return std::string(frameCode, end ? end : frameCode + sizeof frameCode);
}

TOpenNewFormSet EmptyOpenNewFormSet() {
  TOpenNewFormSet r;
  // Clearing the whole struct also zeroes its padding, which WriteOpenNewFormSet copies along.
  std::memset(&r, 0, sizeof r);
  return r;
}

TOpenNewFormSet ReadOpenNewFormSet(const void* bytes) {
  TOpenNewFormSet r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

void WriteOpenNewFormSet(void* bytes, const TOpenNewFormSet& record) {
  std::memcpy(bytes, &record, sizeof record);
}

}  // namespace windows
