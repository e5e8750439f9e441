// Text output of the nodes, compact or formatted. An unparsed node in compact output is
// written as exactly the text it was read from.
#include "JsonNodes.h"

namespace json {

using namespace jsontext;

namespace {

void AppendSpaces(std::wstring& out, int count) {
  if (count > 0) out.append(std::size_t(count), L' ');
}

// Members and items holding a method, and members without a value, are not written.
bool IsWritten(const IJsonValuePtr& value) {
  if (!value) return false;
  TJsonValue* v = static_cast<TJsonValue*>(value.get());
  return v->HasPendingText() || v->Kind() != jvMethod;
}

}  // namespace

void TJsonValue::WriteTo(std::wstring& out) {
  if (!Has(kFormatted) && HasPendingText()) {
    out.append(Slab()->Text()->Text(), pending_.offset, pending_.length);
    return;
  }
  EnsureParsed();
  switch (KindBits()) {
    case jvNull: out.append(L"null", 4); break;
    case jvString:
      out += L'"';
      AppendEscaped(out, TextView());
      out += L'"';
      break;
    case jsRawString:
      out += L'"';
      out += TextView();
      out += L'"';
      break;
    case jvInteger: AppendInt64(out, Integer()); break;
    case jvFloat: AppendFloat(out, Float()); break;
    case jvBoolean: boolean_ ? out.append(L"true", 4) : out.append(L"false", 5); break;
    case jvObject:
      if (TJsonObject* o = ObjectNode(container_)) {
        o->SetFormatted(Has(kFormatted));
        o->WriteTo(out);
      }
      break;
    case jvArray:
      if (TJsonArray* a = ArrayNode(container_)) {
        a->SetFormatted(Has(kFormatted));
        a->WriteTo(out);
      }
      break;
    default: break;  // a method writes nothing
  }
}

// The container writer shared by arrays and objects: brackets, separators, line breaks and
// indentation; write(member) writes one member or item that is written at all.
namespace {

template <class List, class ValueOf, class WriteOne>
void WriteContainer(std::wstring& out, bool formatted, int indent, wchar_t open, wchar_t close,
                    List& list, ValueOf&& valueOf, WriteOne&& write) {
  if (formatted) AppendSpaces(out, indent);
  out += open;
  bool any = false;
  for (auto& member : list) {
    if (!IsWritten(valueOf(member))) continue;
    if (any) out += L',';
    if (formatted) out += L"\r\n";
    any = true;
    write(member);
  }
  if (formatted && any) {
    out += L"\r\n";
    AppendSpaces(out, indent);
  }
  out += close;
}

}  // namespace

void TJsonArray::WriteTo(std::wstring& out) {
  if (!Has(kFormatted) && HasPendingText()) {
    out.append(PendingView());
    return;
  }
  EnsureParsed();
  const bool formatted = Has(kFormatted);
  WriteContainer(
      out, formatted, Indent(), L'[', L']', items_,
      [](IJsonValuePtr& item) -> IJsonValuePtr& { return item; },
      [&](IJsonValuePtr& item) {
        // An item takes the array's Formatted; it writes no spaces of its own, so the
        // array's Indent + 2 it would have while writing matters only in that it
        // is 0 again afterwards.
        TJsonValue* v = static_cast<TJsonValue*>(item.get());
        v->SetFormatted(formatted);
        v->WriteTo(out);
        v->ResetIndentAfterWrite();
      });
}

void TJsonObject::WriteTo(std::wstring& out) {
  if (!Has(kFormatted) && HasPendingText()) {
    out.append(PendingView());
    return;
  }
  EnsureParsed();
  const bool formatted = Has(kFormatted);
  const int indent = Indent();
  WriteContainer(
      out, formatted, indent, L'{', L'}', pairs_,
      [](TJsonPair& pair) -> IJsonValuePtr& { return pair.value; },
      [&](TJsonPair& pair) {
        // A member's value writes with its own settings.
        if (formatted) AppendSpaces(out, indent + 2);
        out += L'"';
        AppendEscaped(out, pair.Key());
        out.append(L"\":", 2);
        static_cast<TJsonValue*>(pair.value.get())->WriteTo(out);
      });
}

}  // namespace json
