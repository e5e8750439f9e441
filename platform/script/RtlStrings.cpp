// The run-time library's conversions, string routines, time and the message box.
#include <chrono>
#include <ctime>

#include "script/Convert.h"
#include "script/Environment.h"
#include "script/Runtime.h"
#include "script/TextCase.h"

namespace script {
namespace {

// Copy, Delete and Insert take 1-based positions and clamp like the library always did.
std::string CopyText(const std::string& s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::uint64_t>(index) > s.size()) return std::string();
  const std::size_t from = static_cast<std::size_t>(index - 1);
  return s.substr(from, static_cast<std::size_t>(std::min<std::uint64_t>(
                            static_cast<std::uint64_t>(count), s.size() - from)));
}

std::string Replace(const std::string& s, const std::string& from, const std::string& to,
                    std::int64_t flags, const std::function<bool(unsigned char)>& lead) {
  constexpr std::int64_t kReplaceAll = 1, kIgnoreCase = 2;
  if (from.empty()) return s;
  const std::string hay = (flags & kIgnoreCase) ? FoldCase(s, false, lead) : s;
  const std::string needle = (flags & kIgnoreCase) ? FoldCase(from, false, lead) : from;
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = FindText(hay, needle, at, lead);
    if (found == std::string::npos) break;
    out.append(s, at, found - at);
    out += to;
    at = found + from.size();
    if (!(flags & kReplaceAll)) break;
  }
  out.append(s, at, std::string::npos);
  return out;
}

std::string TrimText(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Days since 1899-12-30 of a civil date (the date-time values of the library).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;
}

double NowAsDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const double days = static_cast<double>(DaysFromCivil(local.tm_year + 1900,
                                                        static_cast<unsigned>(local.tm_mon + 1),
                                                        static_cast<unsigned>(local.tm_mday)));
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
  return days + seconds / 86400.0;
}

}  // namespace

void RegisterRtlStrings(Environment& env) {
  const BuiltinTypes& b = Builtins();
  env.AddConstant("True", &b.boolean, Value::Bool(true));
  env.AddConstant("False", &b.boolean, Value::Bool(false));
  env.AddConstant("MaxInt", &b.integer, Value::Int(2147483647));
  const Type* flag = env.AddEnum("TReplaceFlag", {"rfReplaceAll", "rfIgnoreCase"});
  env.AddSet("TReplaceFlags", flag);

  env.AddFunction("function IntToStr(Value: Int64): string",
                  [](NativeArgs& a) { a.Result().SetStr(std::to_string(a.Int(0))); });
  env.AddFunction("function StrToInt(S: string): Integer", [](NativeArgs& a) {
    const auto v = ParseInteger(a.Str(0));
    if (!v || *v < INT32_MIN || *v > INT32_MAX) {
      throw Error("'" + a.Str(0) + "' is not a valid integer value");
    }
    a.Result().SetInt(*v);
  });
  env.AddFunction("function StrToIntDef(S: string; Default: Integer): Integer", [](NativeArgs& a) {
    const auto v = ParseInteger(a.Str(0));
    a.Result().SetInt(v && *v >= INT32_MIN && *v <= INT32_MAX ? *v : a.Int(1));
  });
  env.AddFunction("function FloatToStr(Value: Double): string",
                  [](NativeArgs& a) { a.Result().SetStr(RealToText(a.Real(0))); });
  env.AddFunction("function Round(X: Double): Int64",
                  [](NativeArgs& a) { a.Result().SetInt(RoundReal(a.Real(0))); });
  env.AddFunction("function Trunc(X: Double): Int64",
                  [](NativeArgs& a) { a.Result().SetInt(TruncReal(a.Real(0))); });

  env.AddFunction("function Copy(S: string; Index, Count: Integer): string",
                  [](NativeArgs& a) { a.Result().SetStr(CopyText(a.Str(0), a.Int(1), a.Int(2))); });
  env.AddFunction("function Pos(Substr, S: string): Integer", [&env](NativeArgs& a) {
    const std::string& sub = a.Str(0);
    const std::size_t at =
        sub.empty() ? std::string::npos : FindText(a.Str(1), sub, 0, env.isLeadByte);
    a.Result().SetInt(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
  });
  env.AddFunction("procedure Delete(var S: string; Index, Count: Integer)", [](NativeArgs& a) {
    std::string& s = a.Cell(0).s;
    const std::int64_t index = a.Int(1), count = a.Int(2);
    if (index < 1 || static_cast<std::uint64_t>(index) > s.size() || count <= 0) return;
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  });
  env.AddFunction("procedure Insert(Source: string; var S: string; Index: Integer)",
                  [](NativeArgs& a) {
                    std::string& s = a.Cell(1).s;
                    std::int64_t index = a.Int(2);
                    if (index < 1) index = 1;
                    if (static_cast<std::uint64_t>(index) > s.size() + 1)
                      index = std::int64_t(s.size()) + 1;
                    a.ctx.CheckStringLength(s.size() + a.Str(0).size(), Pos{});
                    s.insert(static_cast<std::size_t>(index - 1), a.Str(0));
                  });
  env.AddFunction("function UpperCase(S: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(FoldCase(a.Str(0), true, env.isLeadByte));
  });
  env.AddFunction("function LowerCase(S: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(FoldCase(a.Str(0), false, env.isLeadByte));
  });
  env.AddFunction("function Trim(S: string): string",
                  [](NativeArgs& a) { a.Result().SetStr(TrimText(a.Str(0))); });
  env.AddFunction(
      "function StringReplace(S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string",
      [&env](NativeArgs& a) {
        std::string out = Replace(a.Str(0), a.Str(1), a.Str(2), a.Int(3), env.isLeadByte);
        a.ctx.CheckStringLength(out.size(), Pos{});
        a.Result().SetStr(std::move(out));
      });

  env.AddFunction("function Now: TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(NowAsDateTime()); });
  env.AddFunction("function GetTickCount: Cardinal", [](NativeArgs& a) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    a.Result().SetInt(static_cast<std::uint32_t>(ms));
  });
  env.AddFunction("procedure Sleep(Milliseconds: Cardinal)", [&env](NativeArgs& a) {
    if (env.onSleep) env.onSleep(static_cast<std::uint32_t>(a.Int(0)));
  });
  env.AddFunction("procedure ShowMessage(Msg: string)", [&env](NativeArgs& a) {
    if (env.onShowMessage) env.onShowMessage(a.Str(0));
  });
}

}  // namespace script
