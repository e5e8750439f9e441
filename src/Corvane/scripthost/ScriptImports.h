#pragma once
// What a framework script sees of its manager, besides the units of the import plug-ins: the
// variables Application (TApplication) and Self (TForm, the owner form) and the procedure
// ExcuteJavaScript; and the ANSI code page's lead bytes. Main thread only.
#include <functional>
#include <string>

#include "script/Environment.h"

namespace scripthost {

// `excuteJavaScript` is read at each call (the manager may set its event later). The plug-ins'
// declarations (TApplication, TForm) come first.
void ImportFrameworkUnits(script::Environment& env,
                          const std::function<void(const std::string&)>* excuteJavaScript);

}  // namespace scripthost
