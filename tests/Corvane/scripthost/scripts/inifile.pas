// TIniFile on the system's profile routines.
uses IniFiles;
var ini: TIniFile; keys: TStringList;
begin
  ini := TIniFile.Create('{TEMP}\settings.ini');
  ini.WriteString('用户', '名称', '张三');
  ini.WriteInteger('用户', 'Age', 30);
  ini.WriteBool('Options', 'Sound', False);
  keys := TStringList.Create;
  ini.ReadSection('用户', keys);
  ShowMessage(ini.ReadString('用户', '名称', '?') + ' ' + IntToStr(ini.ReadInteger('用户', 'Age', 0) + 1) + ' ' +
    BoolToStr(ini.ReadBool('Options', 'Sound', True), True) + ' ' + ini.ReadString('None', 'x', 'default') + ' ' +
    keys.CommaText + ' ' + BoolToStr(ini.SectionExists('Options'), True));
  ini.DeleteKey('用户', 'Age');
  ini.EraseSection('Options');
  ShowMessage(BoolToStr(ini.ValueExists('用户', 'Age'), True) + BoolToStr(ini.SectionExists('Options'), True) +
    ExtractFileName(ini.FileName));
  keys.Free;
  ini.Free;
end.
