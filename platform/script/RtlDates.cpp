// The run-time library's dates and times (SysUtils) and the DateUtils unit.
#include <cmath>

#include "Text/CivilDate.h"
#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/Environment.h"

namespace script {
namespace {

constexpr double kMsPerDay = 86400000.0;

// A date-time counts days in its whole part and the time of day in its fraction, so 45000.25 is
// 6:00 on day 45000. Dropping the fraction leaves midnight.
double Today() { return std::floor(NowAsDateTime()); }

// Gives the whole day number of a date, and turns a date that does not exist, such as 30 February,
// into EConvertError. `out` is read only after success.
double Encode(std::int64_t y, std::int64_t m, std::int64_t d) {
  double out;
  if (!TryEncodeDate(y, m, d, out)) {
    throw Error("Invalid argument to date encode", ErrorClass::EConvertError);
  }
  return out;
}

// Gives the time as a fraction of a day, so 12:00 is 0.5; add it to the result of Encode for a
// full date-time.
double EncodeTimeChecked(std::int64_t h, std::int64_t n, std::int64_t s, std::int64_t ms) {
  double out;
  if (!TryEncodeTime(h, n, s, ms, out)) {
    throw Error("Invalid argument to time encode", ErrorClass::EConvertError);
  }
  return out;
}

// The time of day of a date-time (the fraction, also before 1899-12-30).
double TimePart(double dt) { return std::fabs(dt - std::trunc(dt)); }

double AddMonths(double dt, std::int64_t months) {
  const DateParts d = SplitDateTime(dt);
  // Months are counted from 0 in one running number, so that the division carries into the year.
  // 31 January 2023 plus one month is 2023 * 12 + 0 + 1 = 24277, which is year 2023, remainder 1,
  // February.
  std::int64_t total = d.year * 12 + (d.month - 1) + months;
  const std::int64_t year = total / 12;
  const auto month = static_cast<unsigned>(total % 12 + 1);
  // A day the target month lacks becomes its last day: 31 January 2023 plus one month gives 28
  // February. The day is not restored by going back a month.
  const unsigned day = std::min(d.day, text::DaysInMonth(year, month));
  return Encode(year, month, day) + TimePart(dt);
}

// Whole units between two date-times, as DateUtils counts them (a part is not counted).
std::int64_t UnitsBetween(double a, double b, double unitsPerDay) {
  // The order of the two does not matter. The small addition makes up for rounding: an exact hour
  // may come out as 0.99999999 and would be cut to 0. A gap of 1.5 days gives 1 day or 36 hours.
  return TruncReal(std::fabs(a - b) * unitsPerDay + 1e-7);
}

// `what` only completes the message, as in "'abc' is not a valid date"; the two flags go to
// ParseDateTimeText unchanged.
double Parsed(const std::string& text, bool date, bool time, const char* what) {
  double out;
  if (!ParseDateTimeText(text, date, time, out)) {
    throw Error("'" + text + "' is not a valid " + what, ErrorClass::EConvertError);
  }
  return out;
}

// Writes a var parameter through its cell. The index counts all the arguments, so the first var
// parameter after the date is 1.
void SetWord(NativeArgs& a, std::size_t i, std::int64_t v) { a.Cell(i).SetInt(v); }

// The ISO 8601 week (1..53) a date lies in: the week of its Thursday, weeks starting on Monday.
std::int64_t IsoWeek(double dt) {
  const double day = std::trunc(dt);
  const unsigned weekday = SplitDateTime(day).weekday;  // 0 Sunday
  // Sunday counts as day 7, so it belongs to the week that began six days earlier. For Sunday 1
  // January 2023 this is day - 7 + 4, Thursday 29 December 2022.
  const double thursday = day - (weekday == 0 ? 7 : weekday) + 4;
  const DateParts t = SplitDateTime(thursday);
  // Counts within the Thursday's year, which may differ from the date's own. The subtraction needs
  // DaysFromCivil to count from the same day 0 as a date-time.
  const std::int64_t dayOfYear =
      static_cast<std::int64_t>(thursday) - DaysFromCivil(t.year, 1, 1);  // 0-based
  // 29 December 2022 is day 362 from 0, and 362 / 7 + 1 gives week 52. Monday 30 December 2024 has
  // its Thursday on 2 January 2025, day 1, and so lies in week 1.
  return dayOfYear / 7 + 1;
}

}  // namespace

void RegisterRtlDates(Environment& env) {
  env.AddFunction("function Now: TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(NowAsDateTime()); });
  env.AddFunction("function Date: TDateTime", [](NativeArgs& a) { a.Result().SetReal(Today()); });
  env.AddFunction("function Time: TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(TimePart(NowAsDateTime())); });
  env.AddFunction("function EncodeDate(Year, Month, Day: Word): TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(Encode(a.Int(0), a.Int(1), a.Int(2))); });
  env.AddFunction("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](NativeArgs& a) {
    a.Result().SetReal(EncodeTimeChecked(a.Int(0), a.Int(1), a.Int(2), a.Int(3)));
  });
  env.AddFunction("procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
                  [](NativeArgs& a) {
                    const DateParts d = SplitDateTime(a.Real(0));
                    SetWord(a, 1, d.year);
                    SetWord(a, 2, d.month);
                    SetWord(a, 3, d.day);
                  });
  env.AddFunction("procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)",
                  [](NativeArgs& a) {
                    const DateParts d = SplitDateTime(a.Real(0));
                    SetWord(a, 1, d.hour);
                    SetWord(a, 2, d.minute);
                    SetWord(a, 3, d.second);
                    SetWord(a, 4, d.ms);
                  });
  env.AddFunction("function DateToStr(Date: TDateTime): string", [](NativeArgs& a) {
    a.Result().SetStr(FormatDateTimeText(kShortDateFormat, a.Real(0)));
  });
  env.AddFunction("function TimeToStr(Time: TDateTime): string", [](NativeArgs& a) {
    a.Result().SetStr(FormatDateTimeText(kLongTimeFormat, a.Real(0)));
  });
  env.AddFunction("function DateTimeToStr(DateTime: TDateTime): string", [](NativeArgs& a) {
    const double dt = a.Real(0);
    std::string text = FormatDateTimeText(kShortDateFormat, dt);
    // At exactly midnight the text is the date alone.
    if (TimePart(dt) != 0) text += " " + FormatDateTimeText(kLongTimeFormat, dt);
    a.Result().SetStr(std::move(text));
  });
  env.AddFunction("function StrToDate(S: string): TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(Parsed(a.Str(0), true, false, "date")); });
  env.AddFunction("function StrToTime(S: string): TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(Parsed(a.Str(0), false, true, "time")); });
  env.AddFunction("function StrToDateTime(S: string): TDateTime", [](NativeArgs& a) {
    a.Result().SetReal(Parsed(a.Str(0), true, false, "date and time"));
  });
  env.AddFunction("function DayOfWeek(Date: TDateTime): Integer",
                  [](NativeArgs& a) { a.Result().SetInt(SplitDateTime(a.Real(0)).weekday + 1); });
  env.AddFunction("function IsLeapYear(Year: Word): Boolean",
                  [](NativeArgs& a) { a.Result().SetBool(text::IsLeapYear(a.Int(0))); });
  env.AddFunction("function IncMonth(Date: TDateTime; NumberOfMonths: Integer = 1): TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(AddMonths(a.Real(0), a.Int(1))); });
}

// Functions that differ in one value are registered from tables, each row pairing a declaration
// with that value. To add one, add a row; the shared lambda stays as it is.
void RegisterDateUtils(Environment& env) {
  env.AddUnit("DateUtils");
  struct Step {
    const char* decl;
    double days;  // one unit in days; 0: a year (12 months)
  };
  // A year has no fixed length in days, so IncYear carries 0 and is worked out by calendar months.
  static const Step kSteps[] = {
      {"function IncYear(AValue: TDateTime; ANumberOfYears: Integer = 1): TDateTime", 0},
      {"function IncWeek(AValue: TDateTime; ANumberOfWeeks: Integer = 1): TDateTime", 7},
      {"function IncDay(AValue: TDateTime; ANumberOfDays: Integer = 1): TDateTime", 1},
      {"function IncHour(AValue: TDateTime; ANumberOfHours: Int64 = 1): TDateTime", 1.0 / 24},
      {"function IncMinute(AValue: TDateTime; ANumberOfMinutes: Int64 = 1): TDateTime", 1.0 / 1440},
      {"function IncSecond(AValue: TDateTime; ANumberOfSeconds: Int64 = 1): TDateTime",
       1.0 / 86400},
  };
  for (const Step& step : kSteps) {
    // Copied so that the lambda holds the number itself and not a reference to the loop's row.
    const double days = step.days;
    env.AddFunction(step.decl, [days](NativeArgs& a) {
      const double v = a.Real(0);
      const auto n = a.Int(1);
      if (days == 0) {
        // Goes by the calendar, so 29 February 2024 plus one year becomes 28 February 2025, with
        // the time of day kept.
        a.Result().SetReal(AddMonths(v, n * 12));
      } else {  // whole milliseconds, so that IncSecond(t, 1) 86400 times is a day
        // Only the step is rounded, not the starting value: IncSecond by 1 adds 1000 / 86400000 of
        // a day.
        a.Result().SetReal(v + std::round(static_cast<double>(n) * days * kMsPerDay) / kMsPerDay);
      }
    });
  }
  struct Span {
    const char* decl;
    double perDay;
  };
  // perDay is how many of the unit make up a day, the inverse of the `days` in the table above.
  static const Span kSpans[] = {
      {"function DaysBetween(ANow, AThen: TDateTime): Integer", 1},
      {"function HoursBetween(ANow, AThen: TDateTime): Int64", 24},
      {"function MinutesBetween(ANow, AThen: TDateTime): Int64", 1440},
      {"function SecondsBetween(ANow, AThen: TDateTime): Int64", 86400},
  };
  for (const Span& span : kSpans) {
    const double perDay = span.perDay;
    env.AddFunction(span.decl, [perDay](NativeArgs& a) {
      a.Result().SetInt(UnitsBetween(a.Real(0), a.Real(1), perDay));
    });
  }
  struct Part {
    const char* decl;
    // A pointer to the member to read, so one lambda serves all the rows. YearOf is registered
    // separately below, outside this table of unsigned members.
    unsigned DateParts::*field;
  };
  static const Part kParts[] = {
      {"function MonthOf(AValue: TDateTime): Word", &DateParts::month},
      {"function DayOf(AValue: TDateTime): Word", &DateParts::day},
      {"function HourOf(AValue: TDateTime): Word", &DateParts::hour},
      {"function MinuteOf(AValue: TDateTime): Word", &DateParts::minute},
      {"function SecondOf(AValue: TDateTime): Word", &DateParts::second},
      {"function MilliSecondOf(AValue: TDateTime): Word", &DateParts::ms},
  };
  for (const Part& part : kParts) {
    const auto field = part.field;
    env.AddFunction(part.decl,
                    [field](NativeArgs& a) { a.Result().SetInt(SplitDateTime(a.Real(0)).*field); });
  }
  env.AddFunction("function YearOf(AValue: TDateTime): Word",
                  [](NativeArgs& a) { a.Result().SetInt(SplitDateTime(a.Real(0)).year); });
  env.AddFunction("function DayOfTheWeek(AValue: TDateTime): Word", [](NativeArgs& a) {
    const unsigned weekday = SplitDateTime(a.Real(0)).weekday;  // ISO: Monday 1 .. Sunday 7
    a.Result().SetInt(weekday == 0 ? 7 : weekday);
  });
  // Two names for one result. Cutting towards zero also suits days before day 0, where the
  // fraction still counts forward: -1.25 is 6:00 on day -1, and the cut gives -1.
  for (const char* name : {"DateOf", "StartOfTheDay"}) {
    env.AddFunction(std::string("function ") + name + "(AValue: TDateTime): TDateTime",
                    [](NativeArgs& a) { a.Result().SetReal(std::trunc(a.Real(0))); });
  }
  env.AddFunction("function CompareDate(A, B: TDateTime): Integer", [](NativeArgs& a) {
    // The times are cut off first, so 45000.1 and 45000.9 compare as equal.
    const double x = std::trunc(a.Real(0)), y = std::trunc(a.Real(1));
    a.Result().SetInt(x < y ? -1 : x > y ? 1 : 0);
  });
  env.AddFunction("function IsSameDay(AValue, ABasis: TDateTime): Boolean", [](NativeArgs& a) {
    const double start = std::trunc(a.Real(1));
    // The day includes its own midnight but not the next: for a basis of 45000.75, 45000.0 is the
    // same day and 45001.0 is not.
    a.Result().SetBool(a.Real(0) >= start && a.Real(0) < start + 1);
  });
  env.AddFunction("function WeekOf(AValue: TDateTime): Word",
                  [](NativeArgs& a) { a.Result().SetInt(IsoWeek(a.Real(0))); });
  env.AddFunction("function TimeOf(AValue: TDateTime): TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(TimePart(a.Real(0))); });
  env.AddFunction("function Today: TDateTime", [](NativeArgs& a) { a.Result().SetReal(Today()); });
  env.AddFunction("function Yesterday: TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(Today() - 1); });
  env.AddFunction("function Tomorrow: TDateTime",
                  [](NativeArgs& a) { a.Result().SetReal(Today() + 1); });
  env.AddFunction("function DaysInAMonth(AYear, AMonth: Word): Word", [](NativeArgs& a) {
    const unsigned days = text::DaysInMonth(a.Int(0), static_cast<unsigned>(a.Int(1)));
    // A length of 0 means that there is no such month. DaysInMonth below needs no such check,
    // because its month comes from an existing date.
    if (days == 0) throw Error("Invalid argument to date encode", ErrorClass::EConvertError);
    a.Result().SetInt(days);
  });
  env.AddFunction("function DaysInMonth(AValue: TDateTime): Word", [](NativeArgs& a) {
    const DateParts d = SplitDateTime(a.Real(0));
    a.Result().SetInt(text::DaysInMonth(d.year, d.month));
  });
  // The month's first day at 0:00 and its last at 23:59:59.999.
  for (const bool end : {false, true}) {
    // One lambda body serves both functions; `end` is captured by value and picks the result at
    // each call.
    env.AddFunction(
        end ? "function EndOfTheMonth(AValue: TDateTime): TDateTime"
            : "function StartOfTheMonth(AValue: TDateTime): TDateTime",
        [end](NativeArgs& a) {
          const DateParts d = SplitDateTime(a.Real(0));
          // For any moment in February 2024 the end is day 29 plus 23:59:59.999, the last whole
          // millisecond before March; the start is day 1 with no time part.
          a.Result().SetReal(end ? Encode(d.year, d.month, text::DaysInMonth(d.year, d.month)) +
                                       EncodeTimeChecked(23, 59, 59, 999)
                                 : Encode(d.year, d.month, 1));
        });
  }
  env.AddFunction(
      "function EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond: Word): "
      "TDateTime",
      [](NativeArgs& a) {
        // The date gives the whole days and the time the fraction. Each part is checked by its own
        // function, so the error tells whether the date or the time was bad.
        a.Result().SetReal(Encode(a.Int(0), a.Int(1), a.Int(2)) +
                           EncodeTimeChecked(a.Int(3), a.Int(4), a.Int(5), a.Int(6)));
      });
}

}  // namespace script
