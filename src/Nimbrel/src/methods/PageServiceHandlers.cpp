// Handlers with logic of their own: URL parameters, the host's file dialogs and encrypted page
// scripts.
#include "CallbackHolders.h"
#include "Json/JsonIntf.h"
#include "Json/JsonText.h"
#include "Text/Utf.h"
#include "WebMethods.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"

namespace nimbrel::methods {
namespace {

// The host does the decoding. The result is read only after Check has looked at the HRESULT.
std::wstring UrlDecode(IWebContext* context, const std::wstring& text) {
  web::Bstr source(text);
  web::Bstr decoded;
  plugin::Check(context->URLDecode(source.get(), decoded.put()));
  return decoded.str();
}

// The search resumes behind the inserted text, so replacing "a" by "aa" ends. The searched text
// must not be empty, since an empty one is found at every position.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& by) {
  for (size_t at = text.find(what); at != std::wstring::npos;
       at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
}

}  // namespace

void GetUrlParams(WebObject&, HandlerCall& call) {
  const std::wstring url = call.Text(0);
  const size_t question = url.find(L'?');
  // Without a "?" the whole text is taken as the query, so "a=1&b=2" works as well as a full URL.
  const std::wstring query = question == std::wstring::npos ? url : url.substr(question + 1);
  json::IJsonObjectPtr params = json::NewJsonObject();
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find(L'&', start);
    if (end == std::wstring::npos) end = query.size();
    const std::wstring item = query.substr(start, end - start);
    if (!item.empty()) {
      const size_t equals = item.find(L'=');
      // Only the first "=" splits: "a=b=c" gives name "a" and value "b=c". Without one, equals is
      // npos, so substr takes the whole item as the name and the value is empty. Only the value is
      // decoded.
      const std::wstring name = item.substr(0, equals);
      const std::wstring value = equals == std::wstring::npos ? L"" : item.substr(equals + 1);
      params->AddString(name, UrlDecode(call.Context(), value));
    }
    start = end + 1;
  }
  call.AnswerJson(params->ToString());
}

// Note: the host offers no folder dialog of its own; a request for one answers True, but its
// callback is never called.
void RunFileDialog(WebObject&, HandlerCall& call) {
  const std::wstring type = call.Text(0);
  web::Bstr title(call.Text(1));
  web::Bstr defaultName(call.Text(2));
  web::Bstr acceptTypes(call.Text(3));
  auto callback = win::MakeComObject<TWebRunFileDialogCallback>(call.Context(), call.Text(4));
  IWebContext* context = call.Context();
  if (type == L"open") {
    plugin::Check(
        context->OpenFileDialog(title.get(), defaultName.get(), acceptTypes.get(), callback.Get()));
  } else if (type == L"openm") {
    plugin::Check(context->OpenMultiFileDialog(title.get(), defaultName.get(), acceptTypes.get(),
                                               callback.Get()));
  } else if (type == L"save") {
    plugin::Check(
        context->SaveFileDialog(title.get(), defaultName.get(), acceptTypes.get(), callback.Get()));
  } else if (type == L"openfolder") {
    plugin::Check(context->OpenFolderDialog(title.get(), defaultName.get(), callback.Get()));
  } else {
    // The type is compared exactly, so "Open" is refused too. The return keeps the True answer
    // below from following the refusal.
    call.Refuse(L"不支持的类型:" + type + L"!");
    return;
  }
  // True only says that the host took the request; chosen paths travel separately, through the
  // callback.
  call.AnswerBool(true);
}

void EvalEncryptScript(WebObject&, HandlerCall& call) {
  const std::string plain =
      crypto::AesDecryptString(text::WideToUtf8(call.Text(0)), crypto::keys::kScriptAesKey,
                               crypto::kAesPadLength, crypto::kAes128);
  std::wstring script(json::jsontext::TrimSpace(text::Utf8ToWide(plain)));
  const std::wstring onDone = call.Text(1);
  // The answer tells whether decrypting left any text after trimming, not whether the script ran.
  // It is given before the page function is called.
  call.AnswerBool(!script.empty());
  if (script.empty()) return;
  ReplaceAll(script, L"\t", L" ");
  ReplaceAll(script, L"\r\n", L" ");
  // The decrypted function runs in the page by design: encryption is what admits a script.
  if (!NamesNoFunction(onDone)) {
    // The parentheses turn the text into an expression and call it: "function(){return 1}" becomes
    // "(function(){return 1})()". It travels as the argument of onDone, so without such a name the
    // script is never sent.
    CallPageFunction(call.Context(), onDone, {ScriptArg(L"(" + script + L")()")});
  }
}

}  // namespace nimbrel::methods
