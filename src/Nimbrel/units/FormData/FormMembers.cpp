/*
 * Keeps an ordered list in which no two members share a name, because SetValue and Put append only
 * after IndexOfName has found nothing. Lookups by name go through that linear scan and work on the
 * index it returns, with -1 standing for absent.
 */
#include "FormMembers.h"

#include "Text/Utf.h"

namespace nimbrel::formdata {

int FormMembers::IndexOfName(std::wstring_view name) const {
  for (size_t i = 0; i < members_.size(); ++i) {
    if (text::WideEqualsNoCase(members_[i].name, name)) return int(i);
  }
  return -1;
}

std::wstring FormMembers::Value(std::wstring_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::wstring() : members_[size_t(index)].value;
}

bool FormMembers::IsFile(std::wstring_view name) const {
  const int index = IndexOfName(name);
  return index >= 0 && members_[size_t(index)].kind == kFormFile;
}

void FormMembers::SetValue(std::wstring_view name, std::wstring_view value) {
  const int index = IndexOfName(name);
  // Erasing shifts the later members down by one, so indexes obtained earlier no longer hold. An
  // absent name stays absent.
  if (value.empty()) {
    if (index >= 0) members_.erase(members_.begin() + index);
  } else if (index >= 0) {
    members_[size_t(index)].value = value;
  } else {
    members_.push_back({std::wstring(name), std::wstring(value), kFormField});
  }
}

void FormMembers::Put(std::wstring_view name, std::wstring_view value, int kind) {
  const int index = IndexOfName(name);
  if (index >= 0) {
    // The member keeps its position and the spelling of its name; unlike in SetValue, an empty
    // value is stored.
    members_[size_t(index)].value = value;
    members_[size_t(index)].kind = kind;
  } else {
    members_.push_back({std::wstring(name), std::wstring(value), kind});
  }
}

}  // namespace nimbrel::formdata
