function F(n: Integer): Integer; begin if n < 2 then Result := n else Result := F(n-1) + F(n-2); end;
begin try raise Exception.Create(IntToStr(F(10))); except on E: Exception do ShowMessage(E.Message); end; end.
