// The data-access types compile; what needs a database engine says so when it runs.
uses DB;
var ds: TDataSet; src: TDataSource;
begin
  ds := TDataSet.Create(nil);
  src := TDataSource.Create(nil);
  src.DataSet := ds;
  try
    ds.Open;
  except
    on E: Exception do ShowMessage(E.Message);
  end;
  ShowMessage(BoolToStr(ds.Active, True));
end.
