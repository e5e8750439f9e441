/*
 * Reads and writes the framework's configuration for the actions and prepares texts for URLs. Wide
 * text is narrowed to ANSI on the way in and widened on the way out, so characters outside the
 * code page do not survive; nothing is cached here.
 */
#include "actions/Settings.h"

#include <windows.h>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileTimes.h"
#include "crypto/Base64.h"
#include "crypto/DesString.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "logic/UrlRules.h"

namespace velmont::actions {

std::wstring Setting(const char* config, const char* section, const char* key,
                     const std::wstring& def) {
  return win::AnsiToWide(
      framework::Corvane().GetControlParams(config, section, key, win::WideToAnsi(def)));
}

bool PutSetting(const char* config, const char* section, const char* key,
                const std::wstring& value) {
  return framework::Corvane().SetControlParams(config, section, key, win::WideToAnsi(value));
}

std::wstring ReadProductKey(ActionHost& host, const char* config, const char* section) {
  const std::wstring cipher = Setting(config, section, "ProductKey");
  return cipher.empty() ? std::wstring() : host.DecryptString(cipher);
}

std::string EncryptUrlParam(const std::wstring& text) {
  // Escaping comes last because Base64 can yield "+", "/" and "=", which have their own meaning in
  // a URL; a reader must unescape first, then undo Base64, then DES.
  const std::string cipher = crypto::Base64EncodeString(
      crypto::DesEncryptString(win::WideToAnsi(text), crypto::keys::kUrlDesKey));
  return logic::UrlEscape(text::Utf8ToWide(cipher), false);
}

std::string MillisecondsSince1970Local() { return std::to_string(win::LocalUnixMillisNow()); }

}  // namespace velmont::actions
