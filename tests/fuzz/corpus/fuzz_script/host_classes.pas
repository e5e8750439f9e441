var b: TBase; d: TDerived; s: string;
begin
  b := TBase.Create(nil); b.Tag := 2;
  d := TDerived.Create(b);
  try d.Text := 'x'; except on E: Exception do s := E.Message; end;
  try b.Adopt(d); except s := s + 'a'; end;
  try s := s + PickName(pkSecond) + PickName(TPick(5)); except s := s + 'p'; end;
end.
