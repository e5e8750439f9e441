/*
 * Builds the ordered list of import plug-ins and runs their two steps over a script environment.
 * Units that need only a declaring function are wrapped in one small adapter, while the others
 * come from their own factories. PrepareRuntime and DeclareImports share a single loop that goes
 * through the list in order and turns a plug-in's exception into an ImportError. The script
 * manager calls the first before each compile and the second only while its environment is not yet
 * declared.
 */
#include "scripthost/ImportPlugins.h"

#include "Win/Ansi.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// A plug-in whose unit only declares (no state of its own, nothing to prepare).
class DeclaringPlugin final : public script::ImportPlugin {
 public:
  DeclaringPlugin(const char* className, void (*declare)(script::Environment&))
      : className_(className), declare_(declare) {}
  std::string ClassName() const override { return className_; }
  void CompileImport(script::Environment& env) override { declare_(env); }

 private:
  // Only the pointer is kept, so the text must outlive the plug-in; the callers here pass string
  // literals.
  const char* className_;
  void (*declare_)(script::Environment&);
};

std::unique_ptr<script::ImportPlugin> Declaring(const char* className,
                                                void (*declare)(script::Environment&)) {
  return std::make_unique<DeclaringPlugin>(className, declare);
}

// Runs one step of every plug-in; a failure becomes an ImportError with the step's text.
template <typename Step, typename Text>
void ForEachPlugin(const PluginList& plugins, Step&& step, Text&& text) {
  // The first failure ends the loop: later plug-ins do not run, and what earlier ones put into the
  // environment stays there.
  for (const auto& plugin : plugins) {
    try {
      step(*plugin);
    } catch (const std::exception& e) {
      throw ImportError(text(plugin->ClassName(), e.what()));
    }
  }
}

}  // namespace

// The order matters where one unit looks up another's class: DeclareForms asks for twincontrol
// while it runs, so whatever declares that class has to come before it.
PluginList MakeImportPlugins(forms::TForm* owner) {
  PluginList list;
  list.push_back(MakeClassesPlugin());
  list.push_back(MakeComObjPlugin());
  list.push_back(Declaring("TPSImport_Controls", &DeclareControls));
  list.push_back(Declaring("TPSImport_DateUtils", &script::RegisterDateUtils));
  list.push_back(Declaring("TPSImport_DB", &script::RegisterDbUnit));
  list.push_back(Declaring("TPSImport_StdCtrls", &DeclareStdCtrls));
  list.push_back(Declaring("TPSImport_Forms", &DeclareForms));
  list.push_back(MakeDialogsPlugin(owner));
  list.push_back(Declaring("TPSImport_Mask", &DeclareMask));
  list.push_back(Declaring("TPSImport_Registry", &DeclareRegistry));
  list.push_back(Declaring("TPSImport_Tamberk_Classes", &DeclareTamberkClasses));
  list.push_back(MakeTypeAliasPlugin());
  list.push_back(MakeDllPlugin());
  return list;
}

void PrepareRuntime(const PluginList& plugins, script::Environment& env) {
  ForEachPlugin(
      plugins, [&](script::ImportPlugin& p) { p.ExecOnUses(env); },
      [](const std::string& name, const char* what) {
        return win::WideToAnsi(L"ExecOnUses 当前") + name + " " + what;
      });
}

void DeclareImports(const PluginList& plugins, script::Environment& env) {
  ForEachPlugin(
      plugins, [&](script::ImportPlugin& p) { p.CompileImport(env); },
      [](const std::string& name, const char* what) {
        return win::WideToAnsi(L"ScriptUses CompileImport1异常：[") + name + "]" + what;
      });
}

}  // namespace scripthost
