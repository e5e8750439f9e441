// A form of the script's own with a button, a list box, a combo box and radio buttons in a group
// box: shown modally, closed by the button's OnClick (a click posted to it before the show), its
// values read back afterwards; a list's items copied from another's.
uses Forms, Controls, StdCtrls;
function PostMessage(Wnd: HWND; Msg: Cardinal; WParam, LParam: Integer): LongBool;
  external 'PostMessageW@user32.dll stdcall';
const BM_CLICK = $F5;
var f: TForm; b: TButton; lb: TListBox; cb: TComboBox; g: TGroupBox; r1, r2: TRadioButton;
  answer, clicks: Integer; picked: string;

procedure OkClick(Sender: TObject);
begin
  clicks := clicks + 1;
  lb.ItemIndex := 1;
  cb.ItemIndex := 2;
  r2.Checked := True;
  f.ModalResult := mrOk;
end;

procedure ListClick(Sender: TObject);
begin
  picked := picked + lb.Items[lb.ItemIndex];
end;

begin
  f := TForm.Create(Self);
  f.Caption := '选择';
  f.SetBounds(100, 100, 320, 280);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'OK';
  b.OnClick := OkClick;
  lb := TListBox.Create(f);
  lb.Parent := f;
  lb.Top := 40;
  lb.Items.Add('red');
  lb.Items.Add('绿');
  lb.Items.Add('blue');
  lb.OnClick := ListClick;
  cb := TComboBox.Create(f);
  cb.Parent := f;
  cb.Left := 150;
  cb.Items.CommaText := 'one,two,three';
  g := TGroupBox.Create(f);
  g.Parent := f;
  g.Caption := 'Size';
  g.SetBounds(150, 60, 150, 90);
  r1 := TRadioButton.Create(f);
  r1.Parent := g;
  r1.Caption := 'Small';
  r1.Checked := True;
  r2 := TRadioButton.Create(f);
  r2.Parent := g;
  r2.Caption := 'Large';
  r2.Top := 40;
  PostMessage(b.Handle, BM_CLICK, 0, 0);
  answer := f.ShowModal;
  ShowMessage(IntToStr(answer) + ' ' + IntToStr(clicks) + ' ' + f.Caption + ' ' +
    lb.Items[lb.ItemIndex] + ' ' + cb.Text + ' ' + BoolToStr(r1.Checked, True) +
    BoolToStr(r2.Checked, True) + ' ' + g.Caption + ' ' + lb.Items.CommaText + ' ' +
    BoolToStr(f.Visible, True) + ' [' + picked + ']');
  lb.Clear;
  lb.Items := cb.Items;
  ShowMessage(lb.Items.CommaText + ' ' + IntToStr(lb.ItemIndex));
  f.Free;
end.
