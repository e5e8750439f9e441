var l: TStringList; v: Variant;
begin l := TStringList.Create; l.CommaText := 'a,"b c"'; v := l.Count; ShowMessage(Format('%d %s', [l.Count, l.Text])); l.Free; end.
