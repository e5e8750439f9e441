// Automation objects Wine registers: a property set and read, methods with arguments, Variant
// results (numbers, Booleans, texts and objects); Wine's dictionary and file system objects and
// the tests' calculator.
uses ComObj;
var d, fso, folder, calc: Variant; n: Integer;
begin
  d := CreateOleObject('Scripting.Dictionary');
  d.CompareMode := 1;
  d.Add('one', 1);
  d.Add('two', 'zwei');
  d.Item('three') := 3.5;
  n := d.Count;
  ShowMessage(IntToStr(n) + ' ' + VarToStr(d.Item('TWO')) + ' ' + BoolToStr(d.Exists('ONE'), True) + ' ' +
    FloatToStr(d.Item('three') * 2) + ' ' + IntToStr(d.CompareMode));
  d.Remove('one');
  d.Item('two') := Null;
  ShowMessage(IntToStr(d.Count) + ' ' + BoolToStr(VarIsNull(d.Item('two')), True) + ' ' + IntToStr(VarType(d)));
  fso := CreateOleObject('Scripting.FileSystemObject');
  folder := fso.GetFolder('{TEMP}');
  ShowMessage(BoolToStr(fso.FolderExists('{TEMP}'), True) + ' ' + fso.GetExtensionName('a\b.txt') + ' ' +
    BoolToStr(folder.Name = ExtractFileName('{TEMP}'), True));
  calc := CreateOleObject('CorvaneTest.Calculator');
  calc.Value := 40;
  calc.Value := calc.Value + 2;
  ShowMessage(IntToStr(calc.Value) + ' ' + IntToStr(calc.Add(3, 4)) + ' ' + BoolToStr(calc.Echo(True), True) + ' ' +
    calc.Echo('abc') + ' ' + IntToStr(VarType(calc.Echo(Null))) + ' ' + IntToStr(calc.Self.Value));
end.
