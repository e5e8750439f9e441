// Strings and ordinals as page scripts use them.
var s: string; i: Integer; c: Char; a: array of Integer;
begin
  ShowMessage(IntToHex(48879, 6) + ' ' + IntToStr(StrToInt('-12') * 2) + ' ' +
    IntToStr(StrToIntDef('x1', 7)) + ' ' + FloatToStr(StrToFloat('2.25') * 2));
  s := '  Hello, World  ';
  s := Trim(s);
  ShowMessage(IntToStr(Pos('World', s)) + ' ' + Copy(s, 1, 5) + ' ' + UpperCase(s) + ' ' + LowerCase(s));
  Delete(s, 6, 7);
  Insert(' there', s, 6);
  ShowMessage(s + '|' + StringReplace('a-b-c', '-', '+', [rfReplaceAll]) + '|' + QuotedStr('O''Neil'));
  ShowMessage(BoolToStr(True, True) + ' ' + BoolToStr(1 > 2) + ' ' + IntToStr(Ord('A')) + Chr(66));
  SetLength(a, 3);
  for i := Low(a) to High(a) do a[i] := i * i;
  i := 10; Inc(i); Inc(i, 4); Dec(i, 2); c := 'a'; Inc(c);
  SetLength(s, 5);
  ShowMessage(IntToStr(Length(a)) + IntToStr(a[2]) + ' ' + IntToStr(i) + c + IntToStr(Length(s)));
end.
