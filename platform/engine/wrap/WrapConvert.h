#pragma once
// Conversions of arguments and results between the C++ face and the engine's C structures, and
// the two generic call shapes built from them:
//   - CToCpp methods call through a structure: WRAP_CALL(R, member, args...) converts the face
//     arguments to C, checks the member and converts the result back to R;
//   - CppToC structures are filled with WRAP_THUNK(member, Face, Method): a stdcall function of
//     the member's exact C type that converts the C arguments to the method's parameter types,
//     calls the face object under the boundary guard and converts the result to C.
// Text and lists are never copied on the way in: a C string argument becomes a CefString view of
// the caller's text, a face string is handed over as its own cef_string_t. Out-parameters go
// through small holders that write back when the call's full expression ends.
#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/wrap/WrapCore.h"
#include "engine/wrap/WrapExports.h"

namespace wrap {

// Strings.
// The text of an engine-allocated string, taking it over (no copy) and freeing its holder.
CefString TakeUserFree(cef_string_userfree_t s);
// A new engine-allocated copy of `s` for a receiver that frees it through the engine.
cef_string_userfree_t MakeUserFree(const CefString& s);
// Replaces the text of `out` (released through its own release function) by a copy of `s` made
// by the engine.
void SetString(cef_string_t* out, const CefString& s);

// String lists and multimaps live in the engine's memory; these read and fill them.
std::vector<CefString> ReadList(cef_string_list_t list);
void FillList(cef_string_list_t list, const std::vector<CefString>& values);
CefStringMultimap ReadMultimap(cef_string_multimap_t map);
void FillMultimap(cef_string_multimap_t map, const CefStringMultimap& values);

// Plain structures.
cef_time_t ToCTime(const CefTime& t);
CefTime FromCTime(const cef_time_t& t);
CefPopupFeatures FromCPopupFeatures(const cef_popup_features_t& f);

// Holders for an engine call that reads or fills a value the caller owns; they convert to the C
// argument and finish their work when the call's full expression ends.
struct Holder {};

// A string list or multimap of the engine's, seen as the face's container.
struct ListKind {
  using Handle = cef_string_list_t;
  using Values = std::vector<CefString>;
  static Handle Alloc();
  static void Free(Handle h);
  static Values Read(Handle h) { return ReadList(h); }
  static void Fill(Handle h, const Values& v) { FillList(h, v); }
};
struct MultimapKind {
  using Handle = cef_string_multimap_t;
  using Values = CefStringMultimap;
  static Handle Alloc();
  static void Free(Handle h);
  static Values Read(Handle h) { return ReadMultimap(h); }
  static void Fill(Handle h, const Values& v) { FillMultimap(h, v); }
};

// A container the engine reads: an engine copy made for the call and freed after it.
template <class Kind>
class CollectionIn : Holder {
 public:
  explicit CollectionIn(const typename Kind::Values& values) : h_(Kind::Alloc()) {
    if (h_) Kind::Fill(h_, values);
  }
  ~CollectionIn() {
    if (h_) Kind::Free(h_);
  }
  CollectionIn(const CollectionIn&) = delete;
  CollectionIn& operator=(const CollectionIn&) = delete;
  operator typename Kind::Handle() const { return h_; }  // NOLINT: passed as the argument

 private:
  typename Kind::Handle h_;
};

// A container the engine fills: read back into the face's when the call has returned.
template <class Kind>
class CollectionOut : Holder {
 public:
  explicit CollectionOut(typename Kind::Values& values) : values_(values), h_(Kind::Alloc()) {}
  ~CollectionOut() {
    if (!h_) return;
    values_ = Kind::Read(h_);
    Kind::Free(h_);
  }
  CollectionOut(const CollectionOut&) = delete;
  CollectionOut& operator=(const CollectionOut&) = delete;
  operator typename Kind::Handle() const { return h_; }  // NOLINT

 private:
  typename Kind::Values& values_;
  typename Kind::Handle h_;
};

using ListIn = CollectionIn<ListKind>;
using ListOut = CollectionOut<ListKind>;
using MultimapIn = CollectionIn<MultimapKind>;
using MultimapOut = CollectionOut<MultimapKind>;

// An int the engine writes, read back into a face bool.
class BoolOut : Holder {
 public:
  explicit BoolOut(bool& value) : value_(value), raw_(value ? 1 : 0) {}
  ~BoolOut() { value_ = raw_ != 0; }
  BoolOut(const BoolOut&) = delete;
  BoolOut& operator=(const BoolOut&) = delete;
  operator int*() { return &raw_; }  // NOLINT

 private:
  bool& value_;
  int raw_;
};

// A structure pointer the engine may replace (in and out), read back into a face pointer. As
// the engine does it: the pointer passed in carries a reference that the callee takes over; a
// pointer the callee replaced carries a new one, an unchanged one none.
template <class F>
class RefOut : Holder {
 public:
  explicit RefOut(CefRefPtr<F>& value) : value_(value), raw_(ToC(value)), in_(raw_) {}
  ~RefOut() {
    if (raw_ != in_) value_ = FromC(raw_);
  }
  RefOut(const RefOut&) = delete;
  RefOut& operator=(const RefOut&) = delete;
  operator Struct<F>**() { return &raw_; }  // NOLINT

 private:
  CefRefPtr<F>& value_;
  Struct<F>* raw_;
  Struct<F>* const in_;
};

// Marks a face argument that the engine writes.
inline cef_string_t* Out(CefString& s) { return s.GetWritableStruct(); }
inline ListOut Out(std::vector<CefString>& v) { return ListOut(v); }
inline MultimapOut Out(CefStringMultimap& m) { return MultimapOut(m); }
inline BoolOut Out(bool& b) { return BoolOut(b); }
template <class F>
RefOut<F> Out(CefRefPtr<F>& p) {
  return RefOut<F>(p);
}

template <class T>
struct RefPtrTraits {
  static constexpr bool kIs = false;
};
template <class T>
struct RefPtrTraits<CefRefPtr<T>> {
  static constexpr bool kIs = true;
  using Element = T;
};
template <class T>
inline constexpr bool kIsRefPtr = RefPtrTraits<T>::kIs;

// Face argument -> C argument (inputs only; outputs are marked with Out).
inline int ToCArg(bool v) { return v ? 1 : 0; }
inline const cef_string_t* ToCArg(const CefString& s) { return s.GetStruct(); }
template <class F>
Struct<F>* ToCArg(const CefRefPtr<F>& p) {
  return ToC(p);
}
inline ListIn ToCArg(const std::vector<CefString>& v) { return ListIn(v); }
inline MultimapIn ToCArg(const CefStringMultimap& m) { return MultimapIn(m); }
template <class T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>) T ToCArg(T v) {
  return v;
}
// Already converted (Out holders, structure pointers made by hand).
inline cef_string_t* ToCArg(cef_string_t* s) { return s; }
template <class H>
requires(std::is_base_of_v<Holder, std::remove_cvref_t<H>>) H && ToCArg(H&& holder) {
  return std::forward<H>(holder);
}

// C result -> face result R.
template <class R, class CR>
R FromCResult(CR v) {
  if constexpr (std::is_same_v<R, bool>) {
    return v != 0;
  } else if constexpr (std::is_same_v<R, CefString>) {
    return TakeUserFree(v);
  } else if constexpr (kIsRefPtr<R>) {
    return FromC(v);
  } else if constexpr (std::is_same_v<R, CefTime>) {
    return FromCTime(v);
  } else {
    return static_cast<R>(v);
  }
}

// The failure value of a call that could not be made.
template <class R>
R Failed() {
  if constexpr (!std::is_void_v<R>) return R{};
}

// Calls member `Field` of the CToCpp object's structure with converted arguments.
template <class R, auto Field, class C, class... A>
R CallThrough(C* s, const char* name, A&&... args) {
  const auto fn = Member<Field>(s, name);
  if (!fn) return Failed<R>();
  if constexpr (std::is_void_v<R>) {
    fn(s, ToCArg(std::forward<A>(args))...);
  } else {
    return FromCResult<R>(fn(s, ToCArg(std::forward<A>(args))...));
  }
}

#define WRAP_CALL(R, field, ...) \
  ::wrap::CallThrough<R, &Struct::field>(this->Raw(), #field __VA_OPT__(, ) __VA_ARGS__)

// C argument -> face parameter T (by value or reference). A non-const reference is an
// out-parameter: a holder gives the face a value of its own type and writes it back.
class StringInOut {
 public:
  explicit StringInOut(cef_string_t* s) : s_(s), value_(CefString::Borrow(s).view()) {}
  ~StringInOut() {
    if (s_) SetString(s_, value_);
  }
  StringInOut(const StringInOut&) = delete;
  StringInOut& operator=(const StringInOut&) = delete;
  operator CefString&() { return value_; }  // NOLINT

 private:
  cef_string_t* s_;
  CefString value_;
};

// T& or T* over the engine's P* (bool over int, or the same type).
template <class T, class P>
class ValueInOut {
 public:
  explicit ValueInOut(P* p) : p_(p), value_(p ? static_cast<T>(*p) : T{}) {}
  ~ValueInOut() {
    if (p_) *p_ = static_cast<P>(value_);
  }
  ValueInOut(const ValueInOut&) = delete;
  ValueInOut& operator=(const ValueInOut&) = delete;
  operator T&() { return value_; }   // NOLINT
  operator T*() { return &value_; }  // NOLINT

 private:
  P* p_;
  T value_;
};

template <class F>
class RefInOut {  // CefRefPtr<F>& over the engine's structure pointer slot (see RefOut)
 public:
  explicit RefInOut(Struct<F>** slot)
      : slot_(slot), value_(slot ? FromC(*slot) : nullptr), in_(value_.get()) {}
  ~RefInOut() {
    if (slot_ && value_.get() != in_) *slot_ = ToC(value_);
  }
  RefInOut(const RefInOut&) = delete;
  RefInOut& operator=(const RefInOut&) = delete;
  operator CefRefPtr<F>&() { return value_; }  // NOLINT

 private:
  Struct<F>** slot_;
  CefRefPtr<F> value_;
  F* const in_;
};

// A face container the callee fills, copied into the engine's when the face call returns.
template <class Kind>
class CollectionFill {
 public:
  explicit CollectionFill(typename Kind::Handle h) : h_(h) {}
  ~CollectionFill() {
    if (h_) Kind::Fill(h_, values_);
  }
  CollectionFill(const CollectionFill&) = delete;
  CollectionFill& operator=(const CollectionFill&) = delete;
  operator typename Kind::Values &() { return values_; }  // NOLINT

 private:
  typename Kind::Handle h_;
  typename Kind::Values values_;
};

template <class T, class V>
decltype(auto) FromCArg(V v) {
  using Plain = std::remove_cvref_t<T>;
  constexpr bool kOut =
      std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
  if constexpr (kOut && std::is_same_v<Plain, CefString>) {
    return StringInOut(v);
  } else if constexpr (kOut && kIsRefPtr<Plain>) {
    return RefInOut<typename RefPtrTraits<Plain>::Element>(v);
  } else if constexpr (kOut && std::is_same_v<Plain, std::vector<CefString>>) {
    return CollectionFill<ListKind>(v);
  } else if constexpr (kOut && std::is_same_v<Plain, CefStringMultimap>) {
    return CollectionFill<MultimapKind>(v);
  } else if constexpr (kOut) {
    return ValueInOut<Plain, std::remove_pointer_t<V>>(v);
  } else if constexpr (std::is_pointer_v<Plain> && std::is_same_v<Plain, bool*>) {
    return ValueInOut<bool, std::remove_pointer_t<V>>(v);
  } else if constexpr (std::is_same_v<Plain, bool>) {
    return v != 0;
  } else if constexpr (std::is_same_v<Plain, CefString>) {
    return CefString::Borrow(v);
  } else if constexpr (kIsRefPtr<Plain>) {
    return FromC(v);
  } else if constexpr (std::is_same_v<Plain, std::vector<CefString>>) {
    return ReadList(v);
  } else if constexpr (std::is_same_v<Plain, CefStringMultimap>) {
    return ReadMultimap(v);
  } else if constexpr (std::is_same_v<Plain, CefTime>) {
    return FromCTime(*v);
  } else if constexpr (std::is_same_v<Plain, CefPopupFeatures>) {
    return FromCPopupFeatures(*v);
  } else {
    return static_cast<Plain>(v);
  }
}

// Face result -> C result CR.
template <class CR, class V>
CR ToCResult(V&& v) {
  using Plain = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<CR, cef_string_userfree_t>) {
    return MakeUserFree(v);
  } else if constexpr (kIsRefPtr<Plain>) {
    return ToC<std::remove_pointer_t<CR>>(v.get());
  } else if constexpr (std::is_same_v<Plain, bool>) {
    return v ? 1 : 0;
  } else if constexpr (std::is_same_v<Plain, CefTime>) {
    return ToCTime(v);
  } else {
    return static_cast<CR>(v);
  }
}

// Arrays with a count in and out, as the engine passes frame identifiers and post data elements:
// the count says how many the caller's array holds and comes back as how many were written.
// The face's elements into the caller's array, each converted (none without an array).
template <class T, class E, class Convert>
void FillArray(const std::vector<T>& list, size_t* count, E* out, Convert convert) {
  const size_t room = out ? *count : 0;
  size_t i = 0;
  for (; i < room && i < list.size(); ++i) out[i] = convert(list[i]);
  *count = i;
}
// The elements a member writes into an array of `count` made for it: fill(&count, array).
template <class E, class Fill>
std::vector<E> ReadArray(size_t count, Fill fill) {
  std::vector<E> out(count);
  fill(&count, out.data());
  out.resize(std::min(count, out.size()));
  return out;
}

// A name usable as a template argument (for the guard's log line).
template <size_t N>
struct ThunkName {
  constexpr ThunkName(const char (&s)[N]) {  // NOLINT: from a literal
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  char text[N];
};

template <class FieldType, class MethodType, FieldType Field, MethodType Method, ThunkName Name>
struct ThunkOf;

template <class C, class R, class... CA, class F, class MR, class... MA,
          R (CEF_CALLBACK* C::*Field)(C*, CA...), MR (F::*Method)(MA...), ThunkName Name>
struct ThunkOf<R (CEF_CALLBACK* C::*)(C*, CA...), MR (F::*)(MA...), Field, Method, Name> {
  static_assert(sizeof...(CA) == sizeof...(MA), "one face parameter per C parameter");
  static R CEF_CALLBACK Call(C* self, CA... args) {
    if constexpr (std::is_void_v<R>) {
      win::GuardedVoid(Name.text, [&] {
        if (self) (CppToC<C>::ObjectOf(self)->*Method)(FromCArg<MA>(args)...);
      });
    } else {
      return win::Guarded(Name.text, Failed<R>(), [&]() -> R {
        if (!self) return Failed<R>();
        return ToCResult<R>((CppToC<C>::ObjectOf(self)->*Method)(FromCArg<MA>(args)...));
      });
    }
  }
};

#define WRAP_THUNK(s, field, F, Method)                                                           \
  (s).field = ::wrap::ThunkOf<decltype(&std::remove_reference_t<decltype(s)>::field),             \
                              decltype(&F::Method), &std::remove_reference_t<decltype(s)>::field, \
                              &F::Method, #field>::Call

// The same for one overload of a face method: `Signature` is its type, e.g.
// CefRefPtr<CefFrame> (CefBrowser::*)(int64).
#define WRAP_THUNK_AS(s, field, Signature, Method)                                               \
  (s).field = ::wrap::ThunkOf<decltype(&std::remove_reference_t<decltype(s)>::field), Signature, \
                              &std::remove_reference_t<decltype(s)>::field,                      \
                              static_cast<Signature>(Method), #field>::Call

}  // namespace wrap
