// The Classes unit's string list: order, duplicates, texts in lines and delimited form, names and
// values.
#include <algorithm>

#include "script/Classes.h"
#include "script/TextCase.h"

namespace script {

std::size_t StringList::Checked(std::int64_t i) const {
  if (i < 0 || static_cast<std::uint64_t>(i) >= items.size()) {
    throw Error("List index out of bounds (" + std::to_string(i) + ")",
                ErrorClass::EStringListError);
  }
  return static_cast<std::size_t>(i);
}

int StringList::Order(const std::string& a, const std::string& b) const {
  if (caseSensitive) return a.compare(b);
  return FoldCase(a, false, isLeadByte_).compare(FoldCase(b, false, isLeadByte_));
}

bool StringList::Same(const std::string& a, const std::string& b) const { return Order(a, b) == 0; }

void StringList::Sort() {
  std::stable_sort(items.begin(), items.end(),
                   [this](const Item& a, const Item& b) { return Order(a.text, b.text) < 0; });
}

bool StringList::Find(const std::string& s, std::int64_t& index) const {
  if (!sorted) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (Same(items[i].text, s)) {
        index = static_cast<std::int64_t>(i);
        return true;
      }
    }
    index = -1;
    return false;
  }
  std::size_t lo = 0, hi = items.size();
  bool found = false;
  while (lo < hi) {  // the first item not before s
    const std::size_t mid = (lo + hi) / 2;
    const int order = Order(items[mid].text, s);
    if (order < 0) {
      lo = mid + 1;
    } else {
      found |= order == 0;
      hi = mid;
    }
  }
  index = static_cast<std::int64_t>(lo);
  return found;
}

std::int64_t StringList::Add(std::string s, std::shared_ptr<Object> object) {
  if (!sorted) {
    items.push_back({std::move(s), std::move(object)});
    return static_cast<std::int64_t>(items.size()) - 1;
  }
  std::int64_t at;
  if (Find(s, at)) {
    if (duplicates == dupIgnore) return at;
    if (duplicates == dupError) {
      throw Error("String list does not allow duplicates", ErrorClass::EStringListError);
    }
    while (static_cast<std::size_t>(at) < items.size() &&
           Order(items[static_cast<std::size_t>(at)].text, s) == 0) {
      ++at;  // after its equals, as a list sorted in order of adding
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
               Item{std::move(s), std::move(object)});
  return at;
}

std::string StringList::Text() const {
  std::string out;
  for (const auto& item : items) out += item.text + "\r\n";
  return out;
}

void StringList::SetText(const std::string& text) {
  items.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      Add(text.substr(at));
      break;
    }
    Add(text.substr(at, end - at));
    at = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

// An item is quoted when it holds a blank, the quote or the delimiter. An empty item is written
// empty, except when it is the list's only item: "" tells that list from an empty one.
std::string StringList::DelimitedText(char delimiter, char quote, bool strict) const {
  if (items.size() == 1 && items[0].text.empty()) return std::string(2, quote);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& s = items[i].text;
    if (i) out += delimiter;
    const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
      return (!strict && static_cast<unsigned char>(c) <= ' ') || c == quote || c == delimiter;
    });
    if (!quoted) {
      out += s;
      continue;
    }
    out += quote;
    for (char c : s) {
      if (c == quote) out += quote;
      out += c;
    }
    out += quote;
  }
  return out;
}

// Items end at the delimiter or, unquoted and not strict, at a blank; a quoted item may hold both,
// with its quote doubled. A delimiter at the end starts one more (empty) item, so that a list whose
// last item is empty reads back as it was written.
void StringList::SetDelimitedText(const std::string& text, char delimiter, char quote,
                                  bool strict) {
  items.clear();
  auto blank = [strict](char c) {
    return !strict && c > 0 && static_cast<unsigned char>(c) <= ' ';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    std::string item;
    if (i < text.size() && text[i] == quote) {
      for (++i; i < text.size(); ++i) {
        if (text[i] == quote) {
          if (i + 1 < text.size() && text[i + 1] == quote) {
            item += quote;
            ++i;
            continue;
          }
          ++i;
          break;
        }
        item += text[i];
      }
      while (i < text.size() && text[i] != delimiter) ++i;
    } else {
      while (i < text.size() && text[i] != delimiter && !blank(text[i])) item += text[i++];
      while (i < text.size() && blank(text[i])) ++i;
    }
    Add(std::move(item));
    if (i < text.size() && text[i] == delimiter && ++i == text.size()) Add(std::string());
  }
}

std::int64_t StringList::IndexOfName(const std::string& name) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t eq = items[i].text.find('=');
    if (eq != std::string::npos && Same(items[i].text.substr(0, eq), name)) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}

StringList& StringsArg(NativeArgs& a, std::size_t i) {
  auto* list = static_cast<StringList*>(a.Cell(i).Obj());
  if (!list) throw Error("Nil object reference", ErrorClass::EAccessViolation);
  return *list;
}

void FillStrings(StringList& list, const std::vector<std::string>& texts) {
  list.Load();
  list.items.clear();
  for (const std::string& text : texts) list.Add(text);
  list.Store();
}

bool StringList::FreeRequested() {
  items.clear();
  return true;
}

}  // namespace script
