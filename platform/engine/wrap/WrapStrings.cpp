// Strings, string lists and multimaps across the engine boundary, through the engine's exports.
#include <cstring>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// Moves text, lists, multimaps and small plain structures between the engine's C forms and C++
// values. One process-wide table of engine functions serves the string code, so SetExports must
// run before any conversion that calls the engine. Reading copies entries out by index, and
// writing appends or sets them through the same table, so engine memory is handled by the engine's
// own allocator.
CefCapiExports& Table() {
  static CefCapiExports table;
  return table;
}

// Reads one string the engine fills into `slot`, then releases the engine's copy.
template <class Fill>
CefString ReadFilled(Fill fill) {
  // Starting from zero means that a fill which writes nothing still leaves a valid empty string to
  // adopt.
  cef_string_t slot{};
  fill(&slot);
  return CefString::Adopt(slot);
}

}  // namespace

const CefCapiExports& Exports() { return Table(); }
// Copies the whole table, so the caller's structure may go away afterwards. The copy takes no lock
// and belongs before other threads use Exports.
void SetExports(const CefCapiExports& exports) { Table() = exports; }

// The text is taken before the free, because that call releases the structure holding it. Null
// gives an empty string.
CefString TakeUserFree(cef_string_userfree_t s) {
  if (!s) return {};
  CefString text = CefString::Adopt(*s);
  Exports().cef_string_userfree_utf16_free(s);
  return text;
}

cef_string_userfree_t MakeUserFree(const CefString& s) {
  cef_string_userfree_t out = Exports().cef_string_userfree_utf16_alloc();
  // The final 1 asks the engine to copy the characters, so the result outlives `s`. Empty text
  // returns an allocated empty structure, not null; the receiver must free it.
  if (out && !s.empty()) Exports().cef_string_utf16_set(s.c_str(), s.length(), out, 1);
  return out;
}

void SetString(cef_string_t* out, const CefString& s) {
  if (!out) return;
  if (s.empty()) {
    Exports().cef_string_utf16_clear(out);
  } else {
    Exports().cef_string_utf16_set(s.c_str(), s.length(), out, 1);
  }
}

std::vector<CefString> ReadList(cef_string_list_t list) {
  std::vector<CefString> values;
  if (!list) return values;
  const CefCapiExports& e = Exports();
  const int n = e.cef_string_list_size(list);
  // A negative count must not become a size_t: -1 would turn into a huge reservation. The loop
  // then runs zero times.
  values.reserve(n > 0 ? size_t(n) : 0);
  for (int i = 0; i < n; ++i)
    values.push_back(
        ReadFilled([&](cef_string_t* slot) { e.cef_string_list_value(list, i, slot); }));
  return values;
}

// Appends after whatever the list already holds.
void FillList(cef_string_list_t list, const std::vector<CefString>& values) {
  for (const CefString& v : values) Exports().cef_string_list_append(list, v.GetStruct());
}

CefStringMultimap ReadMultimap(cef_string_multimap_t map) {
  CefStringMultimap values;
  if (!map) return values;
  const CefCapiExports& e = Exports();
  const int n = e.cef_string_multimap_size(map);
  for (int i = 0; i < n; ++i) {
    // Key and value are read with the same index, which keeps them paired even when a key such as
    // Set-Cookie repeats.
    CefString key =
        ReadFilled([&](cef_string_t* slot) { e.cef_string_multimap_key(map, i, slot); });
    CefString value =
        ReadFilled([&](cef_string_t* slot) { e.cef_string_multimap_value(map, i, slot); });
    values.emplace(std::move(key), std::move(value));
  }
  return values;
}

void FillMultimap(cef_string_multimap_t map, const CefStringMultimap& values) {
  for (const auto& [key, value] : values)
    Exports().cef_string_multimap_append(map, key.GetStruct(), value.GetStruct());
}

cef_string_list_t ListKind::Alloc() { return Exports().cef_string_list_alloc(); }
void ListKind::Free(cef_string_list_t h) { Exports().cef_string_list_free(h); }
cef_string_multimap_t MultimapKind::Alloc() { return Exports().cef_string_multimap_alloc(); }
void MultimapKind::Free(cef_string_multimap_t h) { Exports().cef_string_multimap_free(h); }

cef_time_t ToCTime(const CefTime& t) {
  // Initialised by position, so the order must match cef_time_t: swapping the third and fourth
  // values would compile, yet turn weekday 3 into day 3 of the month.
  return {t.year, t.month,  t.day_of_week, t.day_of_month,
          t.hour, t.minute, t.second,      t.millisecond};
}

CefTime FromCTime(const cef_time_t& t) {
  CefTime out;
  out.year = t.year;
  out.month = t.month;
  out.day_of_week = t.day_of_week;
  out.day_of_month = t.day_of_month;
  out.hour = t.hour;
  out.minute = t.minute;
  out.second = t.second;
  out.millisecond = t.millisecond;
  return out;
}

// Each position or size is copied with its Set flag, so an x of 0 that was requested stays
// distinct from an x that was never given.
CefPopupFeatures FromCPopupFeatures(const cef_popup_features_t& f) {
  CefPopupFeatures out;
  out.x = f.x;
  out.xSet = f.xSet;
  out.y = f.y;
  out.ySet = f.ySet;
  out.width = f.width;
  out.widthSet = f.widthSet;
  out.height = f.height;
  out.heightSet = f.heightSet;
  out.menuBarVisible = f.menuBarVisible;
  out.statusBarVisible = f.statusBarVisible;
  out.toolBarVisible = f.toolBarVisible;
  out.locationBarVisible = f.locationBarVisible;
  out.scrollbarsVisible = f.scrollbarsVisible;
  out.resizable = f.resizable;
  out.fullscreen = f.fullscreen;
  out.dialog = f.dialog;
  return out;
}

}  // namespace wrap
