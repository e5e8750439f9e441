/*
 * Publishes the "sys" actions and turns their results into wide text for the caller. The two
 * cipher actions share one key, padding length and key size, so a change to one must be made in
 * the other or earlier texts no longer decrypt.
 */
#include "actions/SysActions.h"

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "framework/StartupTimes.h"

namespace velmont::actions {

CefAction TSys::Declaration() {
  using T = TSys;
  // The first text is a short call name: TVeskContext::OnNewWindow asks for "sys.Enc" and reaches
  // EncryptStr, so renaming it breaks that call.
  return DeclareClass<T>("sys", "TSys",
                         {
                             DeclareAction<T, &T::InitEnvironment>("", "InitEnvironment", actALL),
                             DeclareAction<T, &T::EncryptStr>("Enc", "EncryptStr", actASync),
                             DeclareAction<T, &T::DecryptStr>("Dec", "DecryptStr", actASync),
                             DeclareAction<T, &T::Status>("", "Status", actASync),
                             DeclareAction<T, &T::test>("", "test", actASync),
                         });
}

ActionResult TSys::EncryptStr(TCallerContext* context) {
  if (!context || context->ArgCount() < 1) return std::wstring();
  // A failure is answered with the same empty text as a missing argument, so a caller cannot tell
  // the two apart.
  try {
    return win::AnsiToWide(crypto::AesEncryptString(win::WideToAnsi(context->ArgText(0)),
                                                    crypto::keys::kSysActionAesKey,
                                                    crypto::kAesPadLength, crypto::kAes128));
  } catch (const std::exception&) {
    return std::wstring();
  }
}

ActionResult TSys::DecryptStr(TCallerContext* context) {
  if (!context || context->ArgCount() < 1) return std::wstring();
  try {
    return win::AnsiToWide(crypto::AesDecryptString(win::WideToAnsi(context->ArgText(0)),
                                                    crypto::keys::kSysActionAesKey,
                                                    crypto::kAesPadLength, crypto::kAes128));
  } catch (const std::exception&) {
    return std::wstring();
  }
}

ActionResult TSys::Status(TCallerContext* context) {
  // Without a context or an argument the name stays empty, matches neither timing and falls
  // through to "0".
  const std::wstring what = context && context->ArgCount() > 0 ? context->ArgText(0) : L"";
  if (text::WideEqualsNoCase(what, L"LoadTime")) {
    // Still 0 until OnDocumentComplete in the main context has recorded a finished page.
    return std::to_wstring(framework::StartupTimes().LoadTime.load());
  }
  if (text::WideEqualsNoCase(what, L"InitTime")) {
    return std::to_wstring(framework::StartupTimes().InitTime.load());
  }
  return std::wstring(L"0");
}

ActionResult TSys::test(TCallerContext*) { return std::wstring(L"这是Test的返回值"); }

}  // namespace velmont::actions
