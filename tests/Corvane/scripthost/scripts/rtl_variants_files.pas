// Variants, file names and files ({TEMP} is the test's folder), time.
var v: Variant; dir, f: string; l: TStringList; t: Cardinal;
begin
  v := Null;
  ShowMessage('[' + VarToStr(v) + '] ' + BoolToStr(VarIsNull(v), True) + ' ' + IntToStr(VarType(v)) + ' ' +
    IntToStr(VarType(Unassigned)) + ' ' + IntToStr(VarType(3.5)) + ' ' + VarToStr(12));
  dir := '{TEMP}\sub\deeper';
  f := dir + '\note.txt';
  ShowMessage(BoolToStr(DirectoryExists(dir), True) + ' ' + BoolToStr(ForceDirectories(dir), True) + ' ' +
    BoolToStr(DirectoryExists(dir), True));
  l := TStringList.Create;
  l.Add('x');
  l.SaveToFile(f);
  ShowMessage(BoolToStr(FileExists(f), True) + ' ' + ExtractFileName(f) + ' ' + ExtractFileExt(f) + ' ' +
    ExtractFileName(ExtractFilePath(ChangeFileExt(f, '.bak'))) + ExtractFileName(ChangeFileExt(f, '.bak')));
  ShowMessage(BoolToStr(DeleteFile(f), True) + BoolToStr(FileExists(f), True));
  t := GetTickCount;
  Sleep(20);
  if GetTickCount - t >= 10 then ShowMessage('slept');
  l.Free;
end.
