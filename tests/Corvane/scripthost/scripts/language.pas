// The language page scripts use: with, sets and in, nested routines, is and as, typed constant
// arrays and records, LongBool, Exit with a value, for downto, Break and Continue.
type
  TLevel = (lvLow, lvMid, lvHigh);
  TLevels = set of TLevel;
  TPoint = record X, Y: Integer; end;
const
  Names: array[TLevel] of string = ('low', 'mid', 'high');
  Corner: TPoint = (X: 3; Y: 4);
var p: TPoint; levels: TLevels; lv: TLevel; s: string; i: Integer; o: TObject; ok: LongBool;

function Classify(n: Integer): string;
  function Band(k: Integer): TLevel;
  begin
    if k < 10 then Exit(lvLow);
    if k < 100 then Exit(lvMid);
    Result := lvHigh;
  end;
begin
  Result := Names[Band(n)];
end;

begin
  with p do begin X := Corner.X * 2; Y := Corner.Y + X; end;
  levels := [lvLow, lvHigh];
  for lv := High(TLevel) downto Low(TLevel) do
    if lv in levels then s := s + Names[lv] + ' ';
  for i := 1 to 10 do begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    s := s + IntToStr(i);
  end;
  o := TStringList.Create;
  ok := (o is TStrings) and not (o is Exception);
  (o as TStringList).Add(Classify(5) + Classify(50) + Classify(500));
  ShowMessage(s + ' ' + IntToStr(p.X) + ',' + IntToStr(p.Y) + ' ' + BoolToStr(ok, True) + ' ' +
    TStringList(o)[0] + ' ' + BoolToStr('k' in ['a'..'m'], True));
  o.Free;
end.
