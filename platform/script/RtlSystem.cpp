// The run-time library's routines that ask the process and the system (HostSystem): ParamCount,
// ParamStr, GetEnvironmentVariable, SysErrorMessage, UTF8Encode and Utf8ToAnsi.
#include "script/Environment.h"
#include "script/Runtime.h"

namespace script {
namespace {

HostSystem& System(const Environment& env) {
  if (!env.system) throw Error("System access is not available");
  return *env.system;
}

}  // namespace

void RegisterRtlSystem(Environment& env) {
  // The parameters after the program's: the first empty one is past the last (an empty quoted
  // parameter is no parameter). A command line holds at most 32767 characters, so fewer
  // parameters than that: the count stops there whatever the host answers.
  env.AddFunction("function ParamCount: Integer", [&env](NativeArgs& a) {
    HostSystem& system = System(env);
    std::int64_t n = 0;
    while (n < 32767 && !system.ParamStr(n + 1).empty()) ++n;
    a.Result().SetInt(n);
  });
  env.AddFunction("function ParamStr(Index: Integer): string",
                  [&env](NativeArgs& a) { a.Result().SetStr(System(env).ParamStr(a.Int(0))); });
  env.AddFunction("function GetEnvironmentVariable(Name: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(System(env).EnvironmentVariable(a.Str(0)));
  });
  env.AddFunction("function SysErrorMessage(ErrorCode: Integer): string",
                  [&env](NativeArgs& a) { a.Result().SetStr(System(env).ErrorMessage(a.Int(0))); });
  env.AddFunction("function UTF8Encode(S: string): string", [&env](NativeArgs& a) {
    std::string out = System(env).AnsiToUtf8(a.Str(0));
    a.ctx.CheckStringLength(out.size(), Pos{});
    a.Result().SetStr(std::move(out));
  });
  env.AddFunction("function Utf8ToAnsi(S: string): string",
                  [&env](NativeArgs& a) { a.Result().SetStr(System(env).Utf8ToAnsi(a.Str(0))); });
}

}  // namespace script
