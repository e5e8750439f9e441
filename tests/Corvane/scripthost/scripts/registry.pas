// TRegistry on the real registry: write, read and delete under HKEY_CURRENT_USER.
uses Registry;
var r: TRegistry; names: TStringList;
begin
  r := TRegistry.Create;
  try
    r.RootKey := HKEY_CURRENT_USER;
    if r.OpenKey('\Software\CorvaneScriptTest\Page', True) then
    begin
      r.WriteString('Title', '税务页面');
      r.WriteInteger('Count', -7);
      r.WriteBool('On', True);
      r.CloseKey;
    end;
    if r.OpenKeyReadOnly('Software\CorvaneScriptTest\Page') then
    begin
      names := TStringList.Create;
      r.GetValueNames(names);
      names.Sorted := True;
      ShowMessage(r.ReadString('Title') + ' ' + IntToStr(r.ReadInteger('Count')) + ' ' +
        BoolToStr(r.ReadBool('On'), True) + ' ' + BoolToStr(r.ValueExists('Missing'), True) + ' ' +
        r.ReadString('Missing') + '[' + names.CommaText + '] ' + r.CurrentPath);
      names.Free;
      r.CloseKey;
    end;
    r.OpenKey('\Software\CorvaneScriptTest\Page', False);
    ShowMessage(BoolToStr(r.DeleteValue('Count'), True) + BoolToStr(r.ValueExists('Count'), True));
    r.CloseKey;
    ShowMessage(BoolToStr(r.KeyExists('\Software\CorvaneScriptTest\Page'), True) +
      BoolToStr(r.DeleteKey('\Software\CorvaneScriptTest'), True) +
      BoolToStr(r.KeyExists('\Software\CorvaneScriptTest'), True));
  finally
    r.Free;
  end;
end.
