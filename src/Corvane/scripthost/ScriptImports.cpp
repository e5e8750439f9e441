/*
 * Gives a script environment its two host variables, a procedure that passes its text to the
 * host's callback, and Windows' lead-byte test.
 */
#include "scripthost/ScriptImports.h"

#include <windows.h>

namespace scripthost {

void ImportFrameworkUnits(script::Environment& env,
                          const std::function<void(const std::string&)>* excuteJavaScript) {
  env.AddVariable("Application", env.FindType("tapplication"));
  env.AddVariable("Self", env.FindType("tform"));
  // Captures the pointer, so the function it points to must outlive env.
  env.AddFunction("procedure ExcuteJavaScript(s: String)",
                  [excuteJavaScript](script::NativeArgs& a) {
                    if (excuteJavaScript && *excuteJavaScript) (*excuteJavaScript)(a.Str(0));
                  });
  env.isLeadByte = [](unsigned char b) { return ::IsDBCSLeadByte(b) != FALSE; };
}

}  // namespace scripthost
