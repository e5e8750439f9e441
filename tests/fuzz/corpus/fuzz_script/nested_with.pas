type TP = record X, Y: Integer; end;
var l: TStringList; p: TP;
function Outer(n: Integer): Integer;
var total: Integer;
  procedure Add(k: Integer);
    procedure Twice; begin total := total + 2 * k; end;
  begin if k > 0 then begin Twice; Add(k - 1); end; end;
begin total := 0; Add(n); if n > 2 then Exit(total); Result := -1; end;
begin
  with p do begin X := Outer(3); Y := X; end;
  l := TStringList.Create;
  with l do begin Sorted := True; Duplicates := dupError; Add('b'); Add('a'); end;
  (l as TStrings).Add(IntToStr(p.Y));
end.
