#pragma once
// The units of the script host's plug-ins, one file (or group) each. Declaring functions register
// a unit's types, classes and routines in an environment; the Make functions make the plug-ins
// that keep state of their own. Main thread only.
#include <memory>

#include "script/ImportPlugin.h"

namespace forms {
class TForm;
}

namespace scripthost {

// Classes: the run-time library's classes on the Windows file system (FileSystemImport.cpp) and
// its routines that ask the process and the system (SystemImport.cpp).
std::unique_ptr<script::ImportPlugin> MakeClassesPlugin();
std::shared_ptr<script::HostSystem> MakeWinSystem();
// ComObj: CreateOleObject and late-bound calls on automation objects (ComObjImport.cpp).
std::unique_ptr<script::ImportPlugin> MakeComObjPlugin();
// Controls, StdCtrls and Mask: controls on forms (ControlsImport.cpp, StdCtrlsImport.cpp).
void DeclareControls(script::Environment& env);
void DeclareStdCtrls(script::Environment& env);
void DeclareMask(script::Environment& env);
// Forms: TForm and TApplication (FormsImport.cpp).
void DeclareForms(script::Environment& env);
// Dialogs: ShowMessage, MessageDlg, InputBox and InputQuery, owned by `owner` (DialogsImport.cpp).
std::unique_ptr<script::ImportPlugin> MakeDialogsPlugin(forms::TForm* owner);
// Registry and IniFiles: TRegistry and TIniFile (RegistryImport.cpp, IniFileImport.cpp).
void DeclareRegistry(script::Environment& env);
void DeclareIniFiles(script::Environment& env);
// The framework's own classes: TTamberkParams.
void DeclareTamberkClasses(script::Environment& env);
// The Windows type aliases (HINST, HWND, PAnsiChar, MakeIntAtom...).
std::unique_ptr<script::ImportPlugin> MakeTypeAliasPlugin();
// Outside-library routines: `external 'Name@library.dll stdcall'` (DllImport.cpp).
std::unique_ptr<script::ImportPlugin> MakeDllPlugin();

}  // namespace scripthost
