uses Classes, ComObj, DateUtils, DB;
function Fill(Buffer: PChar; var N: Cardinal): LongBool; external 'Fill@fill.dll stdcall';
function Count: Integer; external 'Count@fill.dll cdecl delayload';
type TDay = (Mon, Tue, Wed); TDays = set of TDay;
const Names: array[0..2] of string = ('a', 'b', 'c');
  Origin: record X, Y: Integer; end = (X: 1; Y: 2);
var v: Variant; h: THolder; d: TDays; n: Cardinal; s: string; t: TDateTime; ds: TDataSet;
procedure Clicked(Sender: TObject);
begin
  if Sender is THolder then s := s + 'c';
end;
begin
  v := CreateOleObject('Scripting.Dictionary');
  v.Add('k', 1); v.Item['k'] := v.Count + 2; s := VarToStr(v.Item('k'));
  h := THolder.Create; h.OnClick := Clicked;
  d := [Mon..Tue]; Include(d, Wed);
  if (Tue in d) and ('x' in ['a'..'z']) then s := s + Names[1];
  n := 3; Fill(s, n); Count;
  t := IncDay(EncodeDate(2024, 2, 28), n); s := s + DateToStr(t) + VarToStr(Null);
  ds := TDataSet.Create(nil);
  try ds.Open; except on E: Exception do s := s + E.Message; end;
end.
