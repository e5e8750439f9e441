// Outside-library routines: the system's libraries and the tests' own (integers, Booleans,
// Doubles, Singles, Currency values, texts, var parameters, both calling conventions).
function MulDiv(Number, Numerator, Denominator: Integer): Integer; external 'MulDiv@kernel32.dll stdcall';
function lstrlenA(Text: PAnsiChar): Integer; external 'lstrlenA@kernel32.dll stdcall';
function GetEnvironmentVariableA(Name: PChar; Buffer: PChar; Size: Cardinal): Cardinal;
  external 'GetEnvironmentVariableA@kernel32.dll stdcall';
function IsWindow(Wnd: HWND): LongBool; external 'IsWindow@user32.dll stdcall';
function AddInts(A, B: Integer): Integer; external 'AddInts@scripttest.dll stdcall';
function SubInts(A, B: Integer): Integer; external 'SubInts@scripttest.dll cdecl';
function Weighted8(A, B, C, D, E, F, G, H: Integer): Integer; external 'Weighted8@scripttest.dll stdcall';
function Shift64(V: Int64; By: Integer): Int64; external 'Shift64@scripttest.dll stdcall';
function IsPositive(V: Integer): LongBool; external 'IsPositive@scripttest.dll stdcall';
function IsEvenByte(V: Integer): Boolean; external 'IsEvenByte@scripttest.dll stdcall';
function TextLength(S: PChar): Integer; external 'TextLength@scripttest.dll stdcall';
function Greet(Name: PChar; Output: PChar; Size: Integer): Integer; external 'Greet@scripttest.dll stdcall';
function Version: PChar; external 'Version@scripttest.dll stdcall';
procedure Twice(var V: Integer); external 'Twice@scripttest.dll stdcall';
procedure Swap(var A, B: Integer); external 'Swap@scripttest.dll cdecl';
procedure Negate(var B: LongBool); external 'Negate@scripttest.dll stdcall';
function MixReals(A: Integer; B: Double; C: Integer; D, E: Double; F: Integer): Double;
  external 'MixReals@scripttest.dll stdcall';
function ScaleReal(V: Double; By: Integer): Double; external 'ScaleReal@scripttest.dll cdecl';
procedure HalveReal(var V: Double); external 'HalveReal@scripttest.dll stdcall';
function Pow(X, Y: Double): Double; external 'pow@msvcrt.dll cdecl';
function MixSingles(A: Integer; B: Single; C: Integer; D, E: Single): Single;
  external 'MixSingles@scripttest.dll stdcall';
function SquareRootSingle(V: Single): Single; external 'SquareRootSingle@scripttest.dll cdecl';
procedure HalveSingle(var V: Single); external 'HalveSingle@scripttest.dll stdcall';
function AddCurrency(Amount: Currency; var Total: Currency): Integer;
  external 'AddCurrency@scripttest.dll stdcall';
var buffer, name: string; n, a, b: Integer; flag: LongBool; r: Double; f: Single; c: Currency;
begin
  SetLength(buffer, 64);
  n := GetEnvironmentVariableA('SCRIPT_TEST_VALUE', buffer, 64);
  SetLength(buffer, n);
  ShowMessage(IntToStr(MulDiv(10, 3, 4)) + ' ' + IntToStr(lstrlenA('中文abc')) + ' ' + buffer + ' ' +
    BoolToStr(IsWindow(0), True));
  ShowMessage(IntToStr(AddInts(40, 2)) + ' ' + IntToStr(SubInts(40, 2)) + ' ' +
    IntToStr(Weighted8(1, 1, 1, 1, 1, 1, 1, 1)) + ' ' + IntToStr(Shift64(3, 40)));
  ShowMessage(BoolToStr(IsPositive(5), True) + BoolToStr(IsPositive(-5), True) + ' ' +
    BoolToStr(IsEvenByte(4), True) + BoolToStr(IsEvenByte(3), True));
  name := '世界';
  SetLength(buffer, 32);
  n := Greet(name, buffer, 32);
  ShowMessage(IntToStr(TextLength(name)) + ' ' + Copy(buffer, 1, n) + ' ' + Version);
  a := 21; b := 5;
  Twice(a); Swap(a, b);
  flag := False; Negate(flag);
  ShowMessage(IntToStr(a) + ' ' + IntToStr(b) + ' ' + BoolToStr(flag, True));
  r := 5;
  HalveReal(r);
  ShowMessage(FloatToStr(MixReals(1, 0.5, 3, 0.25, 2, 4)) + ' ' + FloatToStr(ScaleReal(1.5, 3)) +
    ' ' + FloatToStr(r) + ' ' + FloatToStr(Pow(2, 0.5) * Pow(2, 0.5)));
  f := 5; HalveSingle(f); c := 1.5;
  n := AddCurrency(2.25, c);
  ShowMessage(FloatToStr(MixSingles(1, 0.5, 3, 0.25, 2)) + ' ' + FloatToStr(SquareRootSingle(4)) +
    ' ' + FloatToStr(f) + ' ' + FloatToStr(c) + ' ' + IntToStr(n));
end.
