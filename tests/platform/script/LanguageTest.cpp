// The language: each script prints through ShowMessage and the joined output is compared.
#include <gtest/gtest.h>

#include "ScriptHarness.h"

using script_test::RunText;

namespace {

// Feeds small Pascal scripts to RunText and checks what comes back, driven by four tables that
// each have their own test loop. The first table expects scripts to compile, run and print given
// text; the second checks the compiler's last message; the third checks the message and position
// of an error that ends the run; the fourth wraps failing statements in a try block and checks
// which exception class a handler receives. Every loop labels its row with SCOPED_TRACE before
// running it. ASSERT checks leave the whole test, so later rows of that table stay unrun, while
// EXPECT checks record a mismatch and let the loop go on.
struct Case {
  // Serves only as the label in failure output. GoogleTest doesn't see rows as separate tests, so
  // a test filter cannot pick one row by this name.
  const char* name;
  // A complete program held in one string, because adjacent literals are concatenated. Only a
  // written \n starts a new script line: where a literal ends without one, the script line simply
  // continues in the next literal. Keep this in mind when wrapping long lines, since a split
  // inside a word or quoted string must not lose or gain a blank.
  const char* script;
  // The texts of the ShowMessage calls in call order, with '|' between them, so a script that
  // prints once has no bar. The match is exact, blanks and line ends included. The Val row shows
  // this: its Add helper writes value, '/', code and a blank, so the expected text ends in a
  // blank. There '12 ' gives 0/3 because the blank at position 3 stops the reading, '1e' gives 0/3
  // because reading stops one past its end, and '2147483648' gives 0/10 for an Integer but
  // succeeds for an Int64.
  const char* shown;
};

// Expected values come from working the script by hand. In the first row 10 div 3 is 3 and 3 mod 2
// is 1, so 2 + 12 - 1 prints 13. $F0 and $3C is 48, or 1 makes 49, xor 3 makes 50, which relies on
// "and" binding tighter than the other two and on those going left to right. -1 shr 28 prints 15
// because the shift fills with zeros in 32 bits. In the shared array row, writing b[1].Y := 9
// shows through a, but after SetLength(b, 3) the write of 0 no longer does, hence 931.
const Case kCases[] = {
    {"IntegerArithmeticWrapsAt32Bits",
     "var i: Integer; b: Byte; c: Cardinal; w: Int64;\n"
     "begin\n"
     "  ShowMessage(IntToStr(2 + 3 * 4 - 10 div 3 mod 2));\n"
     "  i := MaxInt; i := i + 1; ShowMessage(IntToStr(i));\n"
     "  b := 255; Inc(b); ShowMessage(IntToStr(b));\n"
     "  c := 0; Dec(c); ShowMessage(IntToStr(c));\n"
     "  w := MaxInt; w := w * 4; ShowMessage(IntToStr(w));\n"
     "  ShowMessage(IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2));\n"
     "  ShowMessage(IntToStr(1 shl 4) + ' ' + IntToStr(-1 shr 28) + ' ' + IntToStr($F0 and $3C or "
     "1 xor 3));\n"
     "  ShowMessage(IntToStr(not 0) + ' ' + IntToStr(Abs(-5)) + ' ' + IntToStr(Ord('A')));\n"
     "end.",
     "13|-2147483648|0|4294967295|8589934588|-3 -1|16 15 50|-1 5 65"},
    {"RealsAndRounding",
     "begin\n"
     "  ShowMessage(FloatToStr(7 / 2) + ' ' + FloatToStr(1 / 3) + ' ' + FloatToStr(1e20));\n"
     "  ShowMessage(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + "
     "IntToStr(Trunc(-2.7)));\n"
     "  ShowMessage(FloatToStr(Abs(-1.25) * 2 + 1));\n"
     "end.",
     "3.5 0.333333333333333 1E20|2 4 -2|3.5"},
    {"StringsAndCharacters",
     "var s: string; c: Char;\n"
     "begin\n"
     "  s := 'abc'; c := s[2]; s[1] := 'X';\n"
     "  ShowMessage(s + c + IntToStr(Length(s)) + #33'''');\n"
     "  s := s + s; ShowMessage(s);\n"
     "  s := 'y' + s + Chr(90); ShowMessage(s);\n"
     "  if ('abc' < 'abd') and ('b' > 'a') and (s <> '') then ShowMessage('ordered');\n"
     "end.",
     "Xbcb3!'|XbcXbc|yXbcXbcZ|ordered"},
    {"AppendDoesNotSeeChangesMadeByTheCallsOnItsRight",
     "var s: string;\n"
     "function Touch: string; begin s := 'changed'; Result := '!'; end;\n"
     "begin s := 'old'; s := s + Touch; ShowMessage(s); end.",
     "old!"},
    {"AppendBuildsItsTailBeforeTheTargetChanges",
     "var s: string;\n"
     "begin\n"
     "  s := 'abc'; s := s + ' ' + IntToStr(Length(s)); ShowMessage(s);\n"
     "  s := 'x'; s := s + s + s; ShowMessage(s);\n"
     "  s := 'ab'; s := s + s[1] + Copy(s, 2, 1) + s; ShowMessage(s);\n"
     "end.",
     "abc 3|xxx|ababab"},
    {"TextConstantsCanBeIndexed",
     "const One = 'a'; Three = 'abc';\n"
     "var i: Integer;\n"
     "begin i := 2; ShowMessage(One[1] + Three[3] + 'xyz'[i] + 'q'[1]); end.",
     "acyq"},
    {"ParametersResultRecursionAndForward",
     "procedure Later(var x: Integer); forward;\n"
     "function Fact(n: Integer): Int64;\n"
     "begin if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1); end;\n"
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
     "function Twice(const s: string; n: Integer): string;\n"
     "begin n := n * 2; Result := s + IntToStr(n); Exit; Result := 'unreached'; end;\n"
     "procedure Later(var x: Integer); begin x := x + 100; end;\n"
     "var a, b: Integer;\n"
     "begin\n"
     "  a := 1; b := 2; Swap(a, b); Later(a);\n"
     "  ShowMessage(IntToStr(a) + ',' + IntToStr(b) + ' ' + IntToStr(Fact(20)) + ' ' + Twice('x', "
     "b));\n"
     "end.",
     "102,1 2432902008176640000 x2"},
    {"RecordsAreCopiedArraysOfThemAreShared",
     "type TP = record X, Y: Integer; Name: string; end;\n"
     "var r1, r2: TP; a, b: array of TP;\n"
     "function Make(x: Integer): TP; begin Result.X := x; Result.Name := 'made'; end;\n"
     "procedure Bump(var p: TP); begin p.X := p.X + 1; end;\n"
     "begin\n"
     "  r1.X := 1; r2 := r1; r2.X := 5; Bump(r1);\n"
     "  ShowMessage(IntToStr(r1.X) + IntToStr(r2.X) + Make(7).Name + IntToStr(Make(7).X));\n"
     "  SetLength(a, 2); a[1] := r2; b := a; b[1].Y := 9;\n"
     "  ShowMessage(IntToStr(a[1].Y) + IntToStr(a[1].X));\n"
     "  SetLength(b, 3); b[1].Y := 0;\n"
     "  ShowMessage(IntToStr(a[1].Y) + IntToStr(Length(b)) + IntToStr(High(a)));\n"
     "end.",
     "25made7|95|931"},  // resizing the shared b gave b its own copy
    {"StaticArraysHaveTheirBoundsAndValueSemantics",
     "type TGrid = array[1..3, 0..1] of Integer;\n"
     "var g, h: TGrid; i, j: Integer; letters: array['a'..'c'] of Integer;\n"
     "begin\n"
     "  for i := 1 to 3 do for j := 0 to 1 do g[i, j] := i * 10 + j;\n"
     "  h := g; h[2][1] := 0; letters['b'] := 7;\n"
     "  ShowMessage(IntToStr(g[2, 1]) + ' ' + IntToStr(h[2, 1]) + ' ' + IntToStr(Low(g)) +\n"
     "    IntToStr(High(g)) + IntToStr(Length(g[1])) + ' ' + IntToStr(letters['b']));\n"
     "end.",
     "21 0 132 7"},
    {"EnumerationsCaseAndOrdinals",
     "type TColor = (clRed, clGreen, clBlue);\n"
     "var c: TColor; i: Integer; s: string;\n"
     "begin\n"
     "  for c := clRed to clBlue do\n"
     "    case c of clRed: s := s + 'r'; clGreen..clBlue: s := s + 'g' + IntToStr(Ord(c)); end;\n"
     "  for i := 0 to 12 do\n"
     "    case i of 0: s := s + '-'; 1, 2: s := s + 'a'; 5..9: s := s + 'b' else s := s + '.' "
     "end;\n"
     "  ShowMessage(s + IntToStr(Ord(High(TColor))) + IntToStr(Ord(TColor(1))));\n"
     "end.",
     "rg1g2-aa..bbbbb...21"},
    {"LoopsBreakContinueAndTheirControlVariable",
     "var i, n: Integer; s: string;\n"
     "begin\n"
     "  for i := 10 downto 1 do begin if i mod 2 = 0 then Continue; if i < 4 then Break; s := s + "
     "IntToStr(i); end;\n"
     "  for i := 5 to 1 do s := s + 'never';\n"
     "  n := 0; for i := 1 to 3 do begin n := n + 1; i := 100; end;\n"
     "  while n < 10 do n := n * 2;\n"
     "  repeat n := n - 5 until n < 0;\n"
     "  ShowMessage(s + ' ' + IntToStr(n));\n"
     "end.",
     "975 -3"},
    {"ExceptionsFinallyAndReRaise",
     "var s: string; i: Integer;\n"
     "procedure Fails; begin raise Exception.Create('inner'); end;\n"
     "function Guarded: Integer;\n"
     "begin Result := 1; try Exit; finally s := s + 'F'; end; Result := 2; end;\n"
     "begin\n"
     "  try try Fails; finally s := s + 'f'; end; except on E: Exception do s := s + E.Message; "
     "end;\n"
     "  try try i := 0; i := 1 div i; except s := s + '<'; raise; end; except on E: Exception do s "
     ":= s + E.Message + '>'; end;\n"
     "  i := Guarded; s := s + IntToStr(i);\n"
     "  for i := 1 to 3 do try if i = 2 then Break; finally s := s + IntToStr(i); end;\n"
     "  try raise Exception.Create('a'); except on E: Exception do begin E.Message := 'b'; s := s "
     "+ E.Message; end; end;\n"
     "  ShowMessage(s);\n"
     "end.",
     "finner<Division by zero>F112b"},
    {"VariantsConvertAsTheyAreUsed",
     "var v, w: Variant; i: Integer; s: string;\n"
     "begin\n"
     "  v := 5; w := '10'; v := v + w; i := v; ShowMessage(IntToStr(i));\n"
     "  v := 'ab'; v := v + 'c'; s := v; ShowMessage(s);\n"
     "  v := 2.5; v := v * 2; ShowMessage(FloatToStr(v));\n"
     "  v := True; if v then ShowMessage('yes');\n"
     "  if w = 10 then ShowMessage('ten');\n"
     "end.",
     "15|abc|5|yes|ten"},
    {"StringListSubset",
     "var l: TStringList; i: Integer;\n"
     "begin\n"
     "  l := TStringList.Create;\n"
     "  try\n"
     "    l.Add('b'); l.Add('a'); l.Insert(0, 'c'); l.Delete(1);\n"
     "    ShowMessage(l.CommaText + ' ' + IntToStr(l.IndexOf('A')) + ' ' + IntToStr(l.Count));\n"
     "    l.Text := 'x=1'#13#10'y=2'#10'z'; l.Values['y'] := '3'; l.Values['x'] := '';\n"
     "    ShowMessage(l.Strings[0] + l[1] + l.Names[0] + l.Values['Y']);\n"
     "    l.Sorted := True; l.Add('m'); l.CommaText := l.CommaText + ',\"p q\"';\n"
     "    ShowMessage(l.Text);\n"
     "  finally\n"
     "    l.Free;\n"
     "  end;\n"
     "end.",
     "c,a 1 2|y=3zy3|m\r\np q\r\ny=3\r\nz\r\n"},
    {"WithOpensRecordsAndObjects",
     "type TP = record X, Y: Integer; end;\n"
     "var p: TP; ps: array of TP; l: TStringList; X: Integer;\n"
     "function Make: TP; begin Result.X := 40; Result.Y := 2; end;\n"
     "begin\n"
     "  X := 99; SetLength(ps, 1);\n"
     "  with p do begin X := 1; Y := X + 1; end;\n"
     "  with ps[0], p do Y := Y * 10;\n"  // the innermost scope names Y: p's
     "  with Make do ShowMessage(IntToStr(X + Y));\n"
     "  l := TStringList.Create;\n"
     "  with l do begin Add('a'); Add('b'); ShowMessage(CommaText + IntToStr(Count)); Free; end;\n"
     "  ShowMessage(IntToStr(p.X) + IntToStr(p.Y) + IntToStr(ps[0].Y) + IntToStr(X));\n"
     "end.",
     "42|a,b2|120099"},
    {"SetsOfEnumerationsAndCharacters",
     "type TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun); TDays = set of TDay;\n"
     "var work, free: TDays; d: TDay; s: string; letters: set of Char; c: Char; i: Integer;\n"
     "begin\n"
     "  work := [Mon..Fri]; free := [Sat, Sun];\n"
     "  for d := Mon to Sun do if d in work then s := s + 'w' else s := s + 'f';\n"
     "  Include(work, Sat); Exclude(work, Mon);\n"
     "  if (work * free = [Sat]) and (free <= [Sat..Sun]) and not (work >= free) then s := s + "
     "'!';\n"
     "  if work - [Tue..Sat] = [] then s := s + '0';\n"
     "  letters := ['a'..'c', 'x'] + ['0'];\n"
     "  for c := '0' to 'z' do if c in letters then s := s + c;\n"
     "  i := 300;\n"
     "  if (5 in [1, 3..7]) and not (i in [1..255]) and (i in [299..301, 1000]) then s := s + "
     "'+';\n"
     "  ShowMessage(s);\n"
     "end.",
     "wwwwwff!00abcx+"},
    {"NestedRoutinesReachTheirParentsVariables",
     "function Outer(n: Integer): string;\n"
     "var total: Integer;\n"
     "  procedure Add(k: Integer);\n"
     "    procedure Twice; begin total := total + 2 * k; end;\n"
     "  begin if k > 0 then begin Twice; Add(k - 1); end; end;\n"
     "  function Depth(k: Integer): Integer;\n"
     "  begin if k = 0 then Depth := 0 else Depth := 1 + Depth(k - 1); Outer := 'set'; end;\n"
     "begin\n"
     "  total := 0; Add(n);\n"
     "  Result := Result + ':' + IntToStr(total) + ':' + IntToStr(Depth(3));\n"
     "end;\n"
     "begin ShowMessage(Outer(3)); end.",
     ":12:3"},
    {"IsAndAsCheckTheClass",
     "var o: TObject; l: TStringList; s: string;\n"
     "begin\n"
     "  o := TStringList.Create;\n"
     "  if o is TStringList then s := 'list ';\n"
     "  if o is TStrings then s := s + 'strings ';\n"
     "  if not (o is Exception) then s := s + 'no-exception ';\n"
     "  (o as TStringList).Add('x'); l := o as TStrings as TStringList;\n"
     "  o := nil; if not (o is TObject) then s := s + 'nil ';\n"
     "  ShowMessage(s + l[0]);\n"
     "end.",
     "list strings no-exception nil x"},
    {"TypedConstantArraysAndRecords",
     "type TPoint = record X, Y: Integer; end; TPair = record Name: string; P: TPoint; end;\n"
     "const Names: array[1..3] of string = ('one', 'two', 'three');\n"
     "  Grid: array[0..1, 0..1] of Integer = ((1, 2), (3, 4));\n"
     "  Origin: TPair = (Name: 'o'; P: (X: 5; Y: 6));\n"
     "  Vowels: set of Char = ['a', 'e', 'i', 'o', 'u'];\n"
     "var Start: TPoint = (X: 7; Y: 8); q: TPair;\n"
     "begin\n"
     "  q := Origin; q.P.X := 0;\n"
     "  ShowMessage(Names[2] + IntToStr(Grid[1, 0]) + Origin.Name + IntToStr(Origin.P.X) +\n"
     "    IntToStr(q.P.X) + IntToStr(Start.Y) + IntToStr(Ord('e' in Vowels)));\n"
     "end.",
     "two3o5081"},
    {"LongBoolWordBoolExitWithAValueAndDefaults",
     "var lb: LongBool; wb: WordBool; b: Boolean;\n"
     "function Sign(n: Integer): string;\n"
     "begin if n < 0 then Exit('-'); if n = 0 then Exit('0'); Result := '+'; end;\n"
     "function Scaled(n: Integer; factor: Integer = 10): Integer; begin Result := n * factor; "
     "end;\n"
     "begin\n"
     "  lb := True; wb := not lb; b := lb and not wb;\n"
     "  ShowMessage(Sign(-5) + Sign(0) + Sign(9) + BoolToStr(b, True) + IntToStr(Scaled(2)) +\n"
     "    IntToStr(Scaled(2, 3)));\n"
     "end.",
     "-0+True206"},
    {"SetOperationsAtTheirEdges",
     "type TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun); TDays = set of TDay;\n"
     "var a, b: TDays; letters: set of Char; bytes: set of Byte; s: string; c: Char; i: Integer;\n"
     "begin\n"
     "  letters := ['a'..'c']; Exclude(letters, 'b'); Include(letters, 'z');\n"
     "  for c := #0 to #255 do if c in letters then s := s + c;\n"
     "  bytes := [254]; Include(bytes, 255); Exclude(bytes, 254);\n"
     "  i := 255; if (i in bytes) and not (254 in bytes) and not (0 in bytes) then s := s + ' "
     "255';\n"
     "  a := [Mon..Wed] + [Tue..Fri]; if a = [Mon..Fri] then s := s + ' union';\n"
     "  b := [Mon..Fri] - [Thu..Sun]; if b = [Mon..Wed] then s := s + ' difference';\n"
     "  a := [Mon]; b := [Mon, Tue];\n"
     "  if (a <= b) and not (b <= a) and (a <> b) and not (a = b) and (b = [Tue, Mon]) then\n"
     "    s := s + ' compare';\n"
     "  i := 3; if (i in [3..7]) and not (i - 1 in [3..7]) then s := s + ' low';\n"
     "  i := 2; if not (i in [1, 3]) then s := s + ' gap';\n"
     "  ShowMessage(s);\n"
     "end.",
     "acz 255 union difference compare low gap"},
    // Sets of Char and Byte differ in a member that is not in their last byte; [250..255] reaches
    // the last member.
    {"SetsOf256MembersCompareEveryMember",
     "var a, b: set of Char; x, y: set of Byte; s: string;\n"
     "begin\n"
     "  a := ['a', 'z']; b := ['b', 'z'];\n"
     "  s := BoolToStr(a = b, True) + BoolToStr(a <> b, True) + BoolToStr(a = ['z', 'a'], True);\n"
     "  x := [1, 200]; y := [2, 200];\n"
     "  s := s + ' ' + BoolToStr(x = y, True) + BoolToStr(x <> y, True);\n"
     "  x := [250..255];\n"
     "  s := s + ' ' + BoolToStr(255 in x, True) + BoolToStr(249 in x, True) +\n"
     "    BoolToStr(x = [250, 251, 252, 253, 254, 255], True);\n"
     "  ShowMessage(s);\n"
     "end.",
     "FalseTrueTrue FalseTrue TrueFalseTrue"},
    {"CopyOfADynamicArrayIsAnArrayOfItsOwn",
     "var a, b: array of Integer; i: Integer; s: string;\n"
     "procedure Show(const c: array of Integer); var i: Integer;\n"
     "begin s := s + '['; for i := 0 to High(c) do s := s + IntToStr(c[i]); s := s + ']'; end;\n"
     "begin\n"
     "  SetLength(a, 5); for i := 0 to 4 do a[i] := i;\n"
     "  b := Copy(a, 1, 2); b[0] := 9; Show(b); Show(a);\n"
     "  Show(Copy(a, -2, 4)); Show(Copy(a, 3)); Show(Copy(a)); Show(Copy(a, 5, 1));\n"
     "  Show(Copy(a, 2, -1)); Show(Copy(a, 4, 100));\n"
     "  ShowMessage(s);\n"
     "end.",
     "[92][01234][01][34][01234][][][4]"},
    {"MathMaxAndMinTakeTheWiderType",
     "uses Math;\n"
     "var c: Cardinal; i: Integer;\n"
     "begin\n"
     "  c := 4000000000; i := -7;\n"
     "  ShowMessage(IntToStr(Max(1, 2)) + ' ' + IntToStr(Min(i, -3)) + ' ' + IntToStr(Max(c, i)) "
     "+\n"
     "    ' ' + FloatToStr(Min(1, 2.5)) + ' ' + FloatToStr(Max(i, 0.5)));\n"
     "end.",
     "2 -7 4000000000 1 0.5"},
    {"ValReadsANumberAndSaysWhereItStopped",
     "var i, code: Integer; b: Byte; w: Int64; d: Double; s: string;\n"
     "procedure Add(n: string); begin s := s + n + '/' + IntToStr(code) + ' '; end;\n"
     "begin\n"
     "  Val(' -42', i, code); Add(IntToStr(i)); Val('12 ', i, code); Add(IntToStr(i));\n"
     "  Val('', i, code); Add(IntToStr(i)); Val('$FF', b, code); Add(IntToStr(b));\n"
     "  Val('2147483648', i, code); Add(IntToStr(i)); Val('2147483648', w, code); "
     "Add(IntToStr(w));\n"
     "  Val('1.5e2', d, code); Add(FloatToStr(d)); Val('.5x', d, code); Add(FloatToStr(d));\n"
     "  Val('1e', d, code); Add(FloatToStr(d));\n"
     "  ShowMessage(s);\n"
     "end.",
     "-42/0 0/3 0/1 255/0 0/10 2147483648/0 150/0 0/3 0/3 "},
    {"NestedRoutinesAndWithKeepTheirScopes",
     "type TP = record X, Y: Integer; end;\n"
     "const Origin: TP = (X: 1; Y: 2);\n"
     "var i: Integer; s: string; l, first: TStringList;\n"
     "procedure Outer(var n: Integer);\n"
     "  procedure Bump(var m: Integer); begin m := m + 10; end;\n"
     "  procedure Inner; begin n := n + 1; Bump(n); end;\n"
     "begin Inner; end;\n"
     "function FromWith: Integer;\n"
     "var p: TP;\n"
     "begin Result := 0; with p do begin X := 3; Result := X; Exit; end; Result := 99; end;\n"
     "begin\n"
     "  i := 1; Outer(i); s := IntToStr(i);\n"
     "  with Origin do begin X := X + 4; s := s + ' ' + IntToStr(X); end;\n"
     "  s := s + IntToStr(Origin.X) + ' ' + IntToStr(FromWith);\n"
     "  l := TStringList.Create; l.Add('first'); first := l;\n"
     "  with l do begin l := TStringList.Create; l.Add('second'); s := s + ' ' + Strings[0]; end;\n"
     "  ShowMessage(s + ' ' + l[0]); l.Free; first.Free;\n"
     "end.",
     "12 51 3 first second"},
    {"OpenArrayParametersTakeAnyArrayOfTheirElementType",
     "var d: array of Integer; st: array[1..3] of Integer; i: Integer;\n"
     "function Sum(const a: array of Integer): Integer; var i: Integer;\n"
     "begin Result := 0; for i := Low(a) to High(a) do Result := Result + a[i]; end;\n"
     "function Total(const a: array of Integer): Integer; begin Result := Sum(a); end;\n"
     "procedure Twice(var a: array of Integer); var i: Integer;\n"
     "begin for i := 0 to High(a) do a[i] := a[i] * 2; end;\n"
     "procedure TwiceAgain(var a: array of Integer); begin Twice(a); end;\n"
     "procedure Touch(a: array of Integer); begin if Length(a) > 0 then a[0] := 99; end;\n"
     "function Join(a: array of string): string; forward;\n"
     "function Join(a: array of string): string; var i: Integer;\n"
     "begin for i := 0 to High(a) do Result := Result + a[i] + IntToStr(Length(a)); end;\n"
     "begin\n"
     "  SetLength(d, 3); d[0] := 1; d[1] := 2; d[2] := 3;\n"
     "  st[1] := 10; st[2] := 20; st[3] := 30;\n"
     "  Touch(d); Touch(st); Twice(d); TwiceAgain(st);\n"
     "  ShowMessage(IntToStr(Sum(d)) + ' ' + IntToStr(Total(st)) + ' ' + IntToStr(Sum([1, 2, i + "
     "4])) +\n"
     "    ' ' + IntToStr(Sum([])) + ' ' + Join(['a', 'b']) + ' ' + IntToStr(st[1]) + "
     "IntToStr(d[0]));\n"
     "end.",
     "12 120 7 0 a2b2 202"},
    {"TObjectFreeAndNilAssertAndAbort",
     "var o, p: TObject; l: TStringList; s: string;\n"
     "begin\n"
     "  o := TObject.Create; p := o;\n"
     "  s := o.ClassName + ' ' + BoolToStr(o is TObject, True);\n"
     "  FreeAndNil(o); if o = nil then s := s + ' nil';\n"
     "  try s := s + p.ClassName; except on E: Exception do s := s + ' ' + E.Message; end;\n"
     "  l := TStringList.Create; FreeAndNil(l); FreeAndNil(l);\n"
     "  Assert(l = nil, 'never');\n"
     "  try Abort; s := s + ' unreached'; except on E: EAbort do s := s + ' aborted'; end;\n"
     "  ShowMessage(s);\n"
     "end.",
     "TObject True nil Object was freed aborted"},
    {"HaltEndsTheRunPastExceptAndFinally",
     "procedure Deep; begin try ShowMessage('in'); Halt; finally ShowMessage('finally'); end; "
     "end;\n"
     "begin\n"
     "  try Deep; except ShowMessage('except'); end;\n"
     "  ShowMessage('after');\n"
     "end.",
     "in"},
    {"NamesAreCaseInsensitive",
     "VAR Counter: INTEGER;\n"
     "PROCEDURE Up; BEGIN counter := COUNTER + 1 END;\n"
     "BEGIN up; UP; showmessage(inttostr(CoUnTeR)) END.",
     "2"},
};

// A row passes only if it compiles, ends without an error and prints the expected text. A plain
// Halt counts as a normal end: the Halt row prints just "in", since neither the finally part, the
// except part nor the statement after them runs. Halt(3) is different and belongs to the run-time
// error table, where it is reported as an error with its exit code.
TEST(Language, ScriptsPrintTheExpectedValues) {
  for (const Case& c : kCases) {
    // The trace lives until the end of the loop body, so it marks failures of this row alone. It
    // has to come before the checks, because their texts don't say which script was running.
    SCOPED_TRACE(c.name);
    const auto out = RunText(c.script);
    // A compile failure ends the test here with the compiler's last line as the explanation,
    // instead of a puzzling difference in printed text. The empty check is needed because back()
    // on an empty container is undefined.
    ASSERT_TRUE(out.compiled) << (out.messages.empty() ? "" : out.messages.back());
    // Exceptions the script handles itself don't make the run fail; this catches the ones that
    // escape. The exception row leans on that: it collects f and inner from the first block,
    // <Division by zero> from the re-raise, F and 1 from Guarded, whose finally part runs despite
    // Exit, then 1 and 2 from a loop whose finally part still runs on Break, and b from the
    // changed message. Together that is finner<Division by zero>F112b.
    ASSERT_TRUE(out.ran) << out.error.message << " at " << out.error.pos.row << ":"
                         << out.error.pos.col;
    // One joined string covers many steps, so a mismatch is best traced through the script. In the
    // loop row, 10 and other even numbers are skipped, 9, 7 and 5 are kept, and 3 breaks, giving
    // 975. The next loop runs three times although its body sets i to 100, so n is 3; doubling
    // goes 6, 12 and stops; subtracting 5 goes 7, 2, -3 and stops below zero. The result is "975
    // -3".
    EXPECT_EQ(out.shown, c.shown);
  }
}

// Compile results: what is built and what is not, with the compiler's message lines.
struct CompileCase {
  const char* name;
  // Line breaks and leading blanks matter here, because the expected message quotes a row and
  // column. Reformatting a script, even without changing its meaning, can move the position and
  // fail the row.
  const char* script;
  // Earlier messages are not compared, so a script should be built so that the message of interest
  // comes last. The text holds the severity, the row and column counted from 1, and the wording,
  // and must match in full.
  const char* lastMessage;  // the compiler's last message line
  // Kept apart from the message because a message doesn't imply failure: the hint about an unused
  // variable and the warning about an unset function result both go with a successful compile.
  bool compiles;
};

const CompileCase kCompileCases[] = {
    {"MissingSemicolon", "begin\n  ShowMessage('a')\n  ShowMessage('b');\nend.",
     "[Error] (3:3): ';' expected but identifier 'ShowMessage' found", false},
    {"UnknownIdentifier", "begin\n  Foo(1);\nend.", "[Error] (2:3): Unknown identifier 'Foo'",
     false},
    {"TypeMismatch", "var i: Integer;\nbegin i := 'text'; end.",
     "[Error] (2:12): Type mismatch: 'string' where 'Integer' is expected", false},
    {"UnterminatedString", "begin ShowMessage('abc); end.", "[Error] (1:19): Unterminated string",
     false},
    {"UnknownUnit", "uses Classes, Sockets;\nbegin end.",
     "[Error] (1:15): Unknown identifier 'Sockets'", false},
    {"UnitsTheHostDidNotAddAreUnknown", "var t: TDataSet;\nbegin end.",
     "[Error] (1:8): Unknown identifier 'TDataSet'", false},
    {"OutsideRoutinesNeedTheHostsBinder",
     "function Beep(f, d: Cardinal): Boolean;\n  external 'Beep@kernel32.dll stdcall';\nbegin end.",
     "[Error] (2:12): Outside-library routines are not available", false},
    {"SetElementOutOfRange", "var s: set of Byte;\nbegin s := [1, 256]; end.",
     "[Error] (2:16): Constant expression violates subrange bounds", false},
    {"IsNeedsAClassType", "var o: TObject;\nbegin if o is Integer then; end.",
     "[Error] (2:15): Class type required", false},
    {"ExitWithAValueInAProcedure", "procedure P; begin Exit(1); end;\nbegin P; end.",
     "[Error] (1:20): Exit with a value is only allowed in a function", false},
    {"WithNeedsARecordOrObject", "var i: Integer;\nbegin with i do; end.",
     "[Error] (2:12): Record, object or class type required", false},
    {"BreakOutsideALoop", "begin Break; end.", "[Error] (1:7): BREAK or CONTINUE outside of a loop",
     false},
    {"DuplicateIdentifier", "var a: Integer; a: string;\nbegin end.",
     "[Error] (1:17): Duplicate identifier 'a'", false},
    {"UnsatisfiedForward", "procedure P; forward;\nbegin P; end.",
     "[Error] (1:11): Unsatisfied forward declaration: 'P'", false},
    {"UnusedLocalIsAHint", "procedure P; var unused: Integer; begin end;\nbegin P; end.",
     "[Hint] (1:18): Variable 'unused' is declared but never used in 'P'", true},
    {"FunctionWithoutResultIsAWarning", "function F: Integer; begin end;\nbegin F; end.",
     "[Warning] (1:10): Return value of function 'F' might be undefined", true},
    {"OpenArraysCannotBeResized",
     "procedure P(a: array of Integer); begin SetLength(a, 2); end;\nbegin end.",
     "[Error] (1:51): String or dynamic array variable required", false},
    {"OpenArraysCannotBeAssigned",
     "procedure P(a, b: array of Integer); begin a := b; end;\nbegin end.",
     "[Error] (1:46): Left side cannot be assigned to", false},
    {"OpenArrayOfAnotherElementType",
     "procedure P(const a: array of Integer); begin end;\nbegin P(['x']); end.",
     "[Error] (2:10): Type mismatch: 'Char' where 'Integer' is expected", false},
    {"VarOpenArrayOfAnotherElementType",
     "var b: array of Byte;\nprocedure P(var a: array of Integer); begin end;\nbegin P(b); end.",
     "[Error] (3:9): Types of actual and formal var parameters must be identical", false},
    {"TObjectsConstructorMakesOnlyTObjects", "var s: TStrings;\nbegin s := TStrings.Create; end.",
     "[Error] (2:21): Class 'TStrings' has no constructor of its own", false},
    {"FreeAndNilNeedsAnObjectVariable", "var i: Integer;\nbegin FreeAndNil(i); end.",
     "[Error] (2:18): Object variable required", false},
};

// Rows that compile are judged by the same two facts as rows that don't: the compile result and
// the last message. What such a script does when run is not checked here.
TEST(Language, CompilerMessagesNameTheProblemAndWhereItIs) {
  for (const CompileCase& c : kCompileCases) {
    SCOPED_TRACE(c.name);
    const auto out = RunText(c.script);
    // A non-fatal check, so that when the compile result is unexpected the message comparison
    // below still runs and shows what the compiler said.
    EXPECT_EQ(out.compiled, c.compiles);
    // Fatal, because the next check calls back(), which needs at least one message. It also means
    // a row for a script that compiles without any message cannot be put in this table.
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages.back(), c.lastMessage);
  }
}

// Run-time errors: message, row and column of the failing operation, and its routine.
struct RuntimeCase {
  // Used as the trace label only, as in the other tables.
  const char* name;
  const char* script;
  // The bare text of the error, without the severity or position that compiler messages carry in
  // front. For an uncaught raise it is the text given to Create, here 'stop here'.
  const char* message;
  // Row and column count from 1 in the script text. The routine is 0 in the rows that fail in the
  // main block and 1 in the array index row, where the failure lies inside P, the only routine
  // that script declares.
  int row, col, routine;
};

const RuntimeCase kRuntimeCases[] = {
    {"DivisionByZero", "var i: Integer;\nbegin\n  i := 0;\n  i := 10 div i;\nend.",
     "Division by zero", 4, 11, 0},
    {"RealDivisionByZero", "var d: Double;\nbegin d := 0; d := 1 / d; end.", "Division by zero", 2,
     22, 0},
    {"ArrayIndexOutOfRange",
     "procedure P;\nvar a: array[1..3] of Integer; i: Integer;\nbegin i := 4; a[i] := 1; end;\n"
     "begin P; end.",
     "Out of range: index 4 not in 1..3", 3, 17, 1},
    {"StringIndexOutOfRange", "var s: string; c: Char;\nbegin s := 'ab'; c := s[3]; end.",
     "Out of range: index 3 not in 1..2", 2, 23, 0},
    {"UncaughtRaise", "begin\n  raise Exception.Create('stop here');\nend.", "stop here", 2, 3, 0},
    {"HostFunctionError", "var i: Integer;\nbegin i := StrToInt('12x'); end.",
     "'12x' is not a valid integer value", 2, 12, 0},
    {"NilObject", "var l: TStringList;\nbegin l.Add('x'); end.", "Nil object reference", 2, 9, 0},
    {"ObjectUsedAfterFree",
     "var l: TStringList;\nbegin l := TStringList.Create; l.Free; l.Add('x'); end.",
     "Object was freed", 2, 42, 0},
    {"ListIndex", "var l: TStringList;\nbegin l := TStringList.Create; l.Delete(0); end.",
     "List index out of bounds (0)", 2, 34, 0},
    {"VariantThatIsNoNumber", "var v: Variant; i: Integer;\nbegin v := 'abc'; i := v; end.",
     "Could not convert variant of type (String) into type (Integer)", 2, 24, 0},
    {"HaltWithAnExitCode", "begin\n  ShowMessage('a');\n  Halt(3);\nend.",
     "Halted with exit code 3", 3, 3, 0},
    {"FreeAndNilOfAFreedObject",
     "var o, p: TObject;\nbegin o := TObject.Create; p := o; o.Free; FreeAndNil(p); end.",
     "Object was freed", 2, 44, 0},
    {"WrongClassTypecast",
     "var o: TObject;\nbegin o := TStringList.Create; Exception(o).Message := 'x'; end.",
     "Invalid class typecast", 2, 42, 0},
};

// The scripts must compile, since the failure under test happens only while they run. None of them
// catches its error, so each one reaches the result with its message and place.
TEST(Language, RuntimeErrorsReportWhereTheRunFailed) {
  for (const RuntimeCase& c : kRuntimeCases) {
    SCOPED_TRACE(c.name);
    const auto out = RunText(c.script);
    ASSERT_TRUE(out.compiled) << (out.messages.empty() ? "" : out.messages.back());
    // This and the checks after it are non-fatal, so a single failing run reports every differing
    // field at once: a wrong column can be seen next to a correct message.
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(out.error.message, c.message);
    EXPECT_EQ(out.error.pos.row, c.row);
    EXPECT_EQ(out.error.pos.col, c.col);
    EXPECT_EQ(out.error.routine, c.routine);
    // Holds for all rows, including Halt(3): ending with an exit code is reported as an ordinary
    // error and not marked as aborted.
    EXPECT_FALSE(out.error.aborted);
  }
}

// Run-time errors raise the standard exception classes: each statement fails inside a `try` whose
// first handler names an unrelated class and whose second names an ancestor of the expected one,
// so a row pins the class, its place in the hierarchy and the unchanged message.
struct ErrorClassCase {
  // Goes into the try block without a closing semicolon, which the test adds, and may itself
  // contain several statements. It can use only the variables the test declares. Many rows depend
  // on their starting values: z is 0 for the divisions, l is nil for l.Add, and i is 0, so a[i +
  // 4] asks for index 4 of 1..3 and Assert(i = 1, ...) fails.
  const char* statement;
  // Either the expected class itself or one of its ancestors. Naming an ancestor proves more: the
  // integer division row is caught once through EIntError and the mod row through EExternal, so
  // EDivByZero must descend from both.
  const char* handler;  // the class the selecting handler names
  // The class here is that of the raised object, not the one the handler names. A row handled as
  // EStreamError therefore still expects EReadError at the front.
  const char* shown;    // E.ClassName + ': ' + E.Message
};

// The class is what separates errors that share a text. With z at 0, integer i div z gives
// EDivByZero, 1 / z gives EZeroDivide and z / z gives EInvalidOp, all saying "Division by zero". A
// variant holding 7 divided by z with div follows the integer rule. Indexing an empty string
// reports the range 1..0, which is how a length of 0 looks when indexes start at 1. The last rows
// raise a class directly and show that its own text is kept.
const ErrorClassCase kErrorClasses[] = {
    {"i := StrToInt('abc')", "EConvertError", "EConvertError: 'abc' is not a valid integer value"},
    {"i := StrToInt('')", "EConvertError", "EConvertError: '' is not a valid integer value"},
    {"i := StrToInt('1.5')", "Exception", "EConvertError: '1.5' is not a valid integer value"},
    {"d := EncodeDate(2023, 2, 29)", "EConvertError",
     "EConvertError: Invalid argument to date encode"},
    {"d := StrToFloat('x')", "EConvertError",
     "EConvertError: 'x' is not a valid floating point value"},
    {"s := Format('%d', ['x'])", "EConvertError",
     "EConvertError: Format '%d' invalid or incompatible with argument"},
    {"i := i div z", "EIntError", "EDivByZero: Division by zero"},
    {"i := i mod z", "EExternal", "EDivByZero: Division by zero"},
    {"d := 1 / z", "EMathError", "EZeroDivide: Division by zero"},
    {"d := z / z", "EMathError", "EInvalidOp: Division by zero"},
    {"v := 7; v := v div z", "EDivByZero", "EDivByZero: Division by zero"},
    {"i := Round(1E300)", "EMathError", "EInvalidOp: Invalid floating point operation"},
    {"a[i + 4] := 1", "EIntError", "ERangeError: Out of range: index 4 not in 1..3"},
    {"s := ''; c := s[1]", "ERangeError", "ERangeError: Out of range: index 1 not in 1..0"},
    {"SetLength(dyn, -1)", "ERangeError", "ERangeError: Invalid array length -1"},
    {"l := TStringList.Create; l.Delete(0)", "EStringListError",
     "EStringListError: List index out of bounds (0)"},
    {"list := TList.Create; o := list[0]", "EListError",
     "EListError: List index out of bounds (0)"},
    {"o := TStringList.Create; Exception(o).Message := 'x'", "EInvalidCast",
     "EInvalidCast: Invalid class typecast"},
    {"TStringStream.Create('ab').ReadBuffer(s, 3)", "EStreamError",
     "EReadError: Stream read error"},
    {"v := 'abc'; i := v", "EVariantError",
     "EVariantTypeCastError: Could not convert variant of type (String) into type (Integer)"},
    {"l.Add('x')", "EExternal", "EAccessViolation: Nil object reference"},
    {"Abort", "EAbort", "EAbort: Operation aborted"},
    {"Assert(i = 1, 'i is not 1')", "EAssertionFailed", "EAssertionFailed: i is not 1"},
    {"Assert(False)", "Exception", "EAssertionFailed: Assertion failed"},
    {"raise EConvertError.Create('own')", "Exception", "EConvertError: own"},
    {"raise ERangeError.Create('own')", "EIntError", "ERangeError: own"},
};

// Here the script is expected to finish normally, because its handler takes the error. If neither
// handler fits, the exception escapes and the check on ran fails; if the first one is chosen, the
// output is "wrong handler" and the comparison fails. For "i := i div z" under EIntError the first
// handler is passed over and the second prints "EDivByZero: Division by zero".
TEST(Language, RuntimeErrorsRaiseTheirStandardExceptionClasses) {
  for (const ErrorClassCase& c : kErrorClasses) {
    SCOPED_TRACE(c.statement);
    // The first piece is made a std::string because two character pointers cannot be added with +;
    // from there on every + appends to a string. The unrelated handler stands before the one under
    // test, so a choice made by position instead of by class would show up in the output.
    const std::string script =
        std::string(
            "var i, z: Integer; d: Double; s: string; c: Char; v: Variant; l: TStringList;\n"
            "  list: TList; o: TObject; a: array[1..3] of Integer; dyn: array of Integer;\n"
            "begin\n  try\n    ") +
        c.statement +
        ";\n  except\n    on E: EHeapException do ShowMessage('wrong handler');\n"
        "    on E: " +
        c.handler + " do ShowMessage(E.ClassName + ': ' + E.Message);\n  end;\nend.";
    const auto out = RunText(script);
    ASSERT_TRUE(out.compiled) << (out.messages.empty() ? "" : out.messages.back());
    // Prints only the message, because a position would refer to the assembled script and not to
    // the statement in the table.
    ASSERT_TRUE(out.ran) << out.error.message;
    EXPECT_EQ(out.shown, c.shown);
  }
}

}  // namespace
