// TStringList through a file with Chinese text, TStrings as a parameter, TList and the streams.
var l, m: TStringList; list: TList; ms: TMemoryStream; fs: TFileStream; s: string; i: Integer;

procedure Fill(Target: TStrings; const Prefix: string);
begin
  Target.Add(Prefix + '2');
  Target.Add(Prefix + '1');
end;

begin
  l := TStringList.Create;
  l.Add('城市=北京');
  l.Add('name=zhang');
  l.Values['城市'] := '上海';
  l.Insert(0, '#首行');
  l.SaveToFile('{TEMP}\list.txt');
  m := TStringList.Create;
  m.LoadFromFile('{TEMP}\list.txt');
  ShowMessage(m.Values['城市'] + ' ' + m.Names[2] + ' ' + IntToStr(m.Count) + ' ' + m[0] + ' ' +
    IntToStr(m.IndexOf('NAME=zhang')));
  m.Clear;
  Fill(m, 'k');
  m.Sorted := True;
  m.Duplicates := dupIgnore;
  m.Add('k1');
  m.AddObject('k0', l);
  m.Delete(m.IndexOf('k2'));
  ShowMessage(m.CommaText + ' ' + BoolToStr(m.Objects[0] = l, True) + ' ' + m.Text);
  m.Sorted := False;
  m.CommaText := 'b,"a c",d';
  ShowMessage(m[1] + '|' + IntToStr(m.Count));
  list := TList.Create;
  list.Add(l);
  list.Add(m);
  ShowMessage(IntToStr(list.Count) + ' ' + TStringList(list[1])[0] + ' ' + IntToStr(list.IndexOf(m)));
  ms := TMemoryStream.Create;
  ms.Write('abcdef', 6);
  ms.Position := 2;
  ms.Read(s, 3);
  ms.SaveToFile('{TEMP}\bytes.bin');
  fs := TFileStream.Create('{TEMP}\bytes.bin', fmOpenReadWrite);
  fs.Seek(0, soFromEnd);
  fs.Write('gh', 2);
  i := fs.Size;
  fs.Position := 0;
  fs.Read(s, 100);
  fs.Free;
  ShowMessage(s + ' ' + IntToStr(i) + ' ' + IntToStr(ms.Size));
  ms.Free; list.Free; m.Free; l.Free;
end.
