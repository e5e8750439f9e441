// The process and the system: the command line, the environment, an error text, UTF-8, the user's
// order of texts, and files renamed and named in full ({TEMP} is the test's folder).
var f, g, u: string; l: TStringList;
begin
  ShowMessage(ExtractFileName(ParamStr(0)) + ' ' + BoolToStr(FileExists(ParamStr(0)), True) +
    ' [' + ParamStr(1) + '] ' + GetEnvironmentVariable('SCRIPT_TEST_VALUE') + ' [' +
    GetEnvironmentVariable('SCRIPT_TEST_NOT_SET') + ']');
  ShowMessage(SysErrorMessage(2));
  u := UTF8Encode('中文');
  ShowMessage(u + ' ' + BoolToStr(Utf8ToAnsi(u) = '中文', True) + ' ' +
    IntToStr(AnsiCompareText('_', 'a')) + IntToStr(CompareText('_', 'a')) + ' ' +
    BoolToStr(AnsiSameText('Ab', 'aB'), True));
  f := '{TEMP}\a.txt';
  g := '{TEMP}\b.txt';
  l := TStringList.Create;
  l.Add('x');
  l.SaveToFile(f);
  ShowMessage(BoolToStr(RenameFile(f, g), True) + BoolToStr(FileExists(f), True) +
    BoolToStr(FileExists(g), True) + BoolToStr(RenameFile(f, g), True) + ' ' +
    BoolToStr(ExpandFileName('x.txt') = IncludeTrailingPathDelimiter(GetCurrentDir) + 'x.txt', True) +
    ' ' + BoolToStr(ExpandFileName('{TEMP}\sub\..\b.txt') = g, True));
  l.Free;
end.
