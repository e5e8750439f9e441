// Dates: the clock, text forms, parts and the DateUtils steps.
uses DateUtils;
var d: TDateTime; y, m, dd: Word;
begin
  if (Now >= Date) and (Now - Date < 1) and (Time < 1) then
    ShowMessage('clock');
  d := EncodeDate(2024, 2, 28);
  DecodeDate(IncDay(d, 2), y, m, dd);
  ShowMessage(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(dd) + ' ' + DateToStr(IncMonth(d, 12)));
  ShowMessage(FormatDateTime('yyyy-mm-dd hh:nn', StrToDate('2023-12-31') + EncodeTime(23, 59, 0, 0)) +
    ' ' + TimeToStr(EncodeTime(8, 5, 9, 0)));
  ShowMessage(IntToStr(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1))) + ' ' +
    IntToStr(YearOf(d)) + IntToStr(MonthOf(d)) + IntToStr(DayOf(d)));
end.
