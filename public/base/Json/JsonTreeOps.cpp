// Whole-tree operations: deep copy, merge, and the array's search, sort, slice and join.
#include <algorithm>

#include "JsonNodes.h"

namespace json {

using namespace jsontext;

// These three helpers recover the concrete class from an interface pointer. static_cast checks
// nothing at run time, so the NodeClass test has to come first; null and nodes of another class
// give nullptr.
TJsonValue* ValueNode(IJsonBase* node) {
  return node && node->NodeClass() == JsonNodeClass::Value
             ? static_cast<TJsonValue*>(static_cast<IJsonValue*>(node))
             : nullptr;
}
TJsonArray* ArrayNode(IJsonBase* node) {
  return node && node->NodeClass() == JsonNodeClass::Array
             ? static_cast<TJsonArray*>(static_cast<IJsonArray*>(node))
             : nullptr;
}
TJsonObject* ObjectNode(IJsonBase* node) {
  return node && node->NodeClass() == JsonNodeClass::Object
             ? static_cast<TJsonObject*>(static_cast<IJsonObject*>(node))
             : nullptr;
}

// Each pair is added anew and filled through its value's Assign, so the copy goes down level by
// level. The self test must precede Clear, which would otherwise empty the source too. Clear also
// precedes the class check, so a source that is not an object leaves this one empty.
void TJsonObject::Assign(const IJsonBasePtr& source) {
  if (source.get() == static_cast<IJsonBase*>(this)) return;
  Clear();
  TJsonObject* src = ObjectNode(source.get());
  if (!src) RaiseAssignError(source);
  for (TJsonPair& pair : src->PairList()) Add(std::wstring(pair.Key()))->Assign(ValueOf(pair));
}

void TJsonArray::Assign(const IJsonBasePtr& source) {
  if (source.get() == static_cast<IJsonBase*>(this)) return;
  Clear();
  TJsonArray* src = ArrayNode(source.get());
  if (!src) RaiseAssignError(source);
  for (const IJsonValuePtr& item : src->ItemList()) {
    IJsonValuePtr copy;
    Add(&copy);
    copy->Assign(item);
  }
}

// The source wins on a shared key, except that two objects merge recursively and two arrays are
// joined. {"a":1,"b":[1]} merged with {"a":2,"b":[2],"c":3} gives {"a":2,"b":[1,2],"c":3}.
void TJsonObject::Merge(const IJsonObjectPtr& source) {
  if (!source || source.get() == static_cast<IJsonObject*>(this)) return;
  const int count = source->Count();
  for (int i = 0; i < count; ++i) {
    const std::wstring key = source->Keys(i);
    const IJsonValuePtr from = source->ValueAt(i);
    const int at = IndexOf(key);
    if (at < 0) {
      Add(key)->Assign(from);
      continue;
    }
    const IJsonValuePtr to = ValueOf(pairs_[std::size_t(at)]);
    const JsonKind toKind = to->Kind(), fromKind = from->Kind();
    if (toKind == jvObject && fromKind == jvObject) {
      to->AsObject()->Merge(from->AsObject());
    } else if (toKind == jvArray && fromKind == jvArray) {
      to->AsArray()->Merge(from->AsArray());
    } else {
      to->Assign(from);
    }
  }
}

// Equal items are not looked for: [1,2] merged with [2,3] gives [1,2,2,3].
void TJsonArray::Merge(const IJsonArrayPtr& source) {
  if (!source) return;
  const int count = source->Count();  // fixed first, so merging an array into itself ends
  for (int i = 0; i < count; ++i) Append(source->Items(i));
}

// An empty key selects the item's own text; otherwise the item is taken as an object and its
// member under key supplies it. Searching and default sorting both compare these texts.
std::wstring ItemCompareText(const IJsonValuePtr& item, const std::wstring& key) {
  if (key.empty()) return item->AsString();
  return item->AsObject()->GetString(key);
}

bool TJsonArray::Matches(const IJsonValuePtr& item, const std::wstring& key,
                         const std::wstring& text, bool caseSensitive) {
  return CompareLocaleText(ItemCompareText(item, key), text, caseSensitive) == 0;
}

int TJsonArray::IndexOf(const std::wstring& key, const std::wstring& text, bool caseSensitive) {
  EnsureParsed();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (Matches(items_[i], key, text, caseSensitive)) return int(i);
  return -1;
}

int TJsonArray::LastIndexOf(const std::wstring& key, const std::wstring& text, bool caseSensitive) {
  EnsureParsed();
  // The test reads i before the decrement, so index 0 is still visited.
  for (std::size_t i = items_.size(); i-- > 0;)
    if (Matches(items_[i], key, text, caseSensitive)) return int(i);
  return -1;
}

IJsonValuePtr TJsonArray::Find(const std::wstring& key, const std::wstring& text) {
  // IndexOf has already called EnsureParsed, so items_ can be indexed directly here, as in Replace
  // and Remove.
  const int i = IndexOf(key, text, true);
  return i < 0 ? nullptr : items_[std::size_t(i)];
}

// Only the first match changes: its item stays in place and is given new content. Without a match
// nothing happens.
void TJsonArray::Replace(const std::wstring& key, const std::wstring& text,
                         const IJsonValuePtr& value) {
  const int i = IndexOf(key, text, true);
  if (i >= 0) items_[std::size_t(i)]->Assign(value);
}

// Removes the first match only and returns the index it had, or -1.
int TJsonArray::Remove(const std::wstring& key, const std::wstring& text, bool caseSensitive) {
  const int i = IndexOf(key, text, caseSensitive);
  if (i >= 0) items_.erase(std::size_t(i));
  return i;
}

namespace {

int DefaultCompare(const IJsonValuePtr& a, const IJsonValuePtr& b, const std::wstring& key,
                   bool caseSensitive) {
  const int c = CompareLocaleText(ItemCompareText(a, key), ItemCompareText(b, key), caseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// A null compare selects DefaultCompare. The sort is not stable, so equal items may change their
// order.
void TJsonArray::Sort(JsonCompare compare, const std::wstring& key, bool caseSensitive) {
  EnsureParsed();
  if (items_.size() < 2) return;
  if (!compare) compare = DefaultCompare;
  auto cmp = [&](std::size_t i, std::size_t j) {
    return compare(items_[i], items_[j], key, caseSensitive);
  };
  // Quick sort with the middle item as pivot. It recurses only into the smaller part and loops
  // on the larger, so the stack stays logarithmic; the scans are bounded so that an
  // inconsistent compare function cannot run past the range.
  struct Sorter {
    decltype(cmp)& c;
    ItemVector& items;
    void Run(std::ptrdiff_t left, std::ptrdiff_t right) {
      while (left < right) {
        std::ptrdiff_t i = left, j = right, p = (left + right) / 2;
        do {
          while (i < right && c(std::size_t(i), std::size_t(p)) < 0) ++i;
          while (j > left && c(std::size_t(j), std::size_t(p)) > 0) --j;
          if (i <= j) {
            if (i != j) {
              std::swap(items[std::size_t(i)], items[std::size_t(j)]);
              // The scans find the pivot by index, so p must follow when a swap moves it. For
              // 3,1,2 the pivot 1 is at index 1; swapping it with index 0 gives 1,3,2 and p
              // becomes 0.
              if (p == i)
                p = j;
              else if (p == j)
                p = i;
            }
            ++i;
            --j;
          }
        } while (i <= j);
        if (j - left < right - i) {
          if (left < j) Run(left, j);
          left = i;
        } else {
          if (i < right) Run(i, right);
          right = j;
        }
      }
    }
  } sorter{cmp, items_};
  sorter.Run(0, std::ptrdiff_t(items_.size()) - 1);
}

// Positions count from 1 and stop is included; negative ones count from the end, and a stop of 0
// means the last item. With 5 items, start -2 becomes 5 - 2 + 1 = 4, so Slice(-2, 0) holds items 4
// and 5. The result receives the item pointers themselves, without an Assign copy.
IJsonArrayPtr TJsonArray::Slice(int start, int stop) {
  EnsureParsed();
  JsonPtr<TJsonArray> result(TJsonArray::MakeBuilt());
  const int n = int(items_.size());
  if (start == 0 || n == 0) return result;
  if (start < 0) start = n + start + 1;
  if (stop < 0) stop = n + stop + 1;
  if (stop == 0) stop = n;
  stop = std::min(stop, n);
  start = std::max(start, 1);
  if (start > n || stop < start) return result;
  for (int i = start; i <= stop; ++i) result->items_.push_back(items_[std::size_t(i - 1)]);
  return result;
}

std::wstring TJsonArray::Join(const std::wstring& separator, const std::wstring& path) {
  EnsureParsed();
  std::wstring text;
  for (const IJsonValuePtr& item : items_) {
    // An item whose path finds nothing still gets its separator once text has begun: "a", a miss
    // and "c" joined with "," give "a,,c".
    if (!text.empty()) text += separator;
    if (path.empty()) {
      text += item->AsString();
    } else if (const IJsonValuePtr v = item->AsObject()->ValueByPath(path)) {
      text += v->AsString();
    }
  }
  return text;
}

}  // namespace json
