program Test;
uses SysUtils, Classes;
type
  TPoint = record X, Y: Integer; end;
  TColor = (clRed, clGreen, clBlue);
const
  N = 10;
  Greeting = 'Hello';
var
  i, total: Integer;
  s: string;
  p: TPoint;
  arr: array[1..5] of Integer;
  dyn: array of string;
  sl: TStringList;
  c: TColor;
  v: Variant;

function Square(x: Integer): Integer;
begin
  Result := x * x;
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

function Fact(n: Integer): Int64;
begin
  if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1);
end;

begin
  total := 0;
  for i := 1 to N do total := total + Square(i);
  ShowMessage(IntToStr(total));
  p.X := 3; p.Y := 4;
  Swap(p.X, p.Y);
  ShowMessage(Format('%d,%d', [p.X, p.Y]));
  for i := Low(arr) to High(arr) do arr[i] := i * 10;
  ShowMessage(IntToStr(arr[3]));
  SetLength(dyn, 3);
  dyn[0] := 'a'; dyn[2] := Greeting + ' world';
  ShowMessage(dyn[2] + IntToStr(Length(dyn)));
  sl := TStringList.Create;
  try
    sl.Add('one'); sl.Add('two');
    sl[1] := 'TWO';
    ShowMessage(sl.Text + IntToStr(sl.Count));
  finally
    sl.Free;
  end;
  c := clBlue;
  case c of
    clRed: ShowMessage('red');
    clGreen, clBlue: ShowMessage('not red');
  end;
  v := 5;
  v := v + '10';
  ShowMessage(v);
  s := '';
  for i := 1 to 5 do s := s + Chr(64 + i);
  ShowMessage(s);
  ShowMessage(IntToStr(Fact(20)));
  try
    i := 0;
    i := 10 div i;
  except
    on E: Exception do ShowMessage('caught: ' + E.Message);
  end;
  try
    raise Exception.Create('boom');
  except
    ShowMessage('plain');
  end;
  ShowMessage(FloatToStr(1 / 3));
  ShowMessage(UpperCase('abc') + LowerCase('DEF') + Copy('hello', 2, 3) + IntToStr(Pos('l', 'hello')));
  ShowMessage(StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  i := 1;
  repeat Inc(i, 2) until i > 10;
  while i > 0 do begin Dec(i); if i = 5 then Break; end;
  ShowMessage(IntToStr(i));
  i := 0;
  i := 5 div i;
end.
