// The owner form (Self) with controls made on it; the button's OnClick is a script procedure.
uses Forms, Controls, StdCtrls, Mask;
var b: TButton; l: TLabel; e: TEdit; c: TCheckBox; m: TMemo; me: TMaskEdit; clicks: Integer;

procedure ButtonClick(Sender: TObject);
begin
  clicks := clicks + 1;
  l.Caption := 'clicked ' + IntToStr(clicks);
  ShowMessage((Sender as TButton).Caption + ' ' + l.Caption + ' ' + e.Text);
end;

begin
  Self.Caption := '脚本窗口';
  Self.Width := 400;
  b := TButton.Create(Self);
  b.Parent := Self;
  b.Caption := 'Press';
  b.SetBounds(10, 10, 90, 28);
  b.OnClick := ButtonClick;
  l := TLabel.Create(Self);
  l.Parent := Self;
  l.Top := 50;
  e := TEdit.Create(Self);
  e.Parent := Self;
  e.Text := '输入';
  e.MaxLength := 20;
  c := TCheckBox.Create(Self);
  c.Parent := Self;
  c.Checked := True;
  m := TMemo.Create(Self);
  m.Parent := Self;
  m.Lines.Add('one');
  m.Lines.Add('two');
  me := TMaskEdit.Create(Self);
  me.Parent := Self;
  me.EditMask := '999-9999;1;_';
  me.Text := '555';
  b.Click;
  ShowMessage(Self.Caption + ' ' + IntToStr(Self.Width) + ' ' + IntToStr(b.Left) + ',' + IntToStr(b.Width) + ' ' +
    BoolToStr(c.Checked, True) + ' ' + IntToStr(m.Lines.Count) + m.Lines[1] + ' ' + me.EditText + ' ' +
    BoolToStr(b.Parent = Self, True) + ' ' + IntToStr(e.MaxLength) + BoolToStr(Assigned(b.OnClick), True));
end.
