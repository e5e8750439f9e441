#pragma once
// What a framework script sees of its host, besides the run-time library: the units it may name
// in `uses`, the variables Application (TApplication) and Self (TForm, the owner form), the
// procedure ExcuteJavaScript, the argument-list class TTamberkParams and the Windows type
// aliases; ShowMessage as the application's message box; the ANSI code page's lead bytes.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "script/Environment.h"

namespace forms {
class TForm;
}

namespace shell {

// `excuteJavaScript` is read at each call (the manager may set its event later).
void ImportFrameworkUnits(script::Environment& env, forms::TForm* owner,
                          const std::function<void(const std::string&)>* excuteJavaScript);

// The values of Application and Self as scripts hold them (host objects that Free leaves alone).
std::shared_ptr<script::Object> ApplicationObject(const script::Environment& env);
std::shared_ptr<script::Object> FormObject(const script::Environment& env, forms::TForm* form);

}  // namespace shell
