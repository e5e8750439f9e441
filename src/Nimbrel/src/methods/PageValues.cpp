#include "PageValues.h"

#include "Json/JsonIntf.h"
#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "plugin/WebScript.h"

namespace nimbrel::methods {
namespace {

// Parses every member of the tree, so that the writer renders parsed values only (an unparsed
// member would be written back as the text it was read from).
void ParseAll(const json::IJsonValuePtr& value) {
  switch (value->Kind()) {
    case json::jvObject: {
      json::IJsonObjectPtr object = value->AsObject();
      for (int i = 0; i < object->Count(); ++i) ParseAll(object->ValueAt(i));
      break;
    }
    case json::jvArray: {
      json::IJsonArrayPtr array = value->AsArray();
      for (int i = 0; i < array->Count(); ++i) ParseAll(array->Items(i));
      break;
    }
    default: break;
  }
}

}  // namespace

bool NamesNoFunction(const std::wstring& name) {
  return name.empty() || name == L"null" || name == L"undefined";
}

std::optional<std::wstring> CheckedJson(const std::wstring& text) {
  if (!text::IsStrictJson(text)) return std::nullopt;
  try {
    json::IJsonValuePtr value = json::JsonValueFromText(text);
    ParseAll(value);
    std::wstring rewritten = value->ToString();
    // What goes into the page as script is always strict JSON (a number beyond the range of a
    // double, say, would come back as no JSON at all).
    if (!text::IsStrictJson(rewritten)) return std::nullopt;
    return rewritten;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

PageArg JsonOrText(const std::wstring& text) {
  if (auto json = CheckedJson(text)) return {PageArg::Script, *json};
  return {PageArg::Text, text};
}

void CallPageFunction(IWebContext* context, const std::wstring& function,
                      const std::vector<PageArg>& args) {
  std::vector<web::Bstr> texts;
  std::vector<plugin::ComRef<IWebScript>> scripts;
  std::vector<TWebVarRec> list(args.size());
  texts.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    TWebVarRec& rec = list[i];
    switch (args[i].kind) {
      case PageArg::Script:
        scripts.push_back(plugin::MakeWebScript(args[i].text));
        rec.VInterface = scripts.back().Get();
        rec.VType = vtInterface;
        break;
      case PageArg::Text:
        texts.emplace_back(args[i].text);
        rec.VWideString = texts.back().get();
        rec.VType = vtWideString;
        break;
      case PageArg::Boolean:
        rec.VBoolean = args[i].boolean ? 1 : 0;
        rec.VType = vtBoolean;
        break;
    }
  }
  web::Bstr name(function);
  plugin::Check(context->Call(name.get(), list.data(), std::int32_t(list.size()) - 1));
}

}  // namespace nimbrel::methods
