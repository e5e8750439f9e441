#include "windows/WindowOpener.h"

#include "forms/Application.h"
#include "windows/MainForm.h"
#include "windows/SubBrowser.h"

namespace windows {

TfrmSubBrowser* CreateSubBrowser(corvane::TProcWebBrowserEventEx handler,
                                 const TOpenNewFormSet& record, bool asAppMainForm) {
  TfrmSubBrowser* form = asAppMainForm
                             ? forms::Application().CreateMainForm<TfrmSubBrowser>(handler, record)
                             : forms::Application().CreateForm<TfrmSubBrowser>(handler, record);
  form->InitForm(record, handler);
  return form;
}

TMainForm* OpenFrameworkMainWindow(bool asAppMainForm) {
  return asAppMainForm ? forms::Application().CreateMainForm<TMainForm>()
                       : forms::Application().CreateForm<TMainForm>();
}

TMainForm* OpenBrowserWindow(corvane::TProcWebBrowserEventEx handler,
                             const TOpenNewFormSet& record) {
  return CreateSubBrowser(handler, record);
}

}  // namespace windows
