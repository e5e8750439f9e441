// Dialogs and the application object; the tests answer the boxes.
uses Dialogs, Forms;
var answer: string; choice: Integer;
begin
  Application.Title := '测试';
  Application.ProcessMessages;
  choice := MessageDlg('Save?', mtConfirmation, [mbYes, mbNo, mbCancel], 0);
  answer := InputBox('Name', 'Your name:', 'nobody');
  if InputQuery('Again', 'Name:', answer) then answer := answer + '!';
  ShowMessage(IntToStr(choice) + ' ' + BoolToStr(choice = mrNo, True) + ' ' + answer + ' ' + Application.Title +
    ' ' + IntToStr(Application.MessageBox('Sure?', 'Q', 4)));
end.
