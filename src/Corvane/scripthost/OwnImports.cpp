// The framework's own imports: its classes (TTamberkParams) and the Windows type aliases.
#include "scripthost/TamberkParams.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

class TypeAliasPlugin final : public script::ImportPlugin {
 public:
  std::string ClassName() const override { return "TPSImport_VarTypeDef"; }
  void CompileImport(script::Environment& env) override {
    // The aliases refer to types that the environment must already know when this plug-in runs; it
    // makes no type of its own.
    const script::Type* cardinal = env.FindType("cardinal");
    env.AddTypeAlias("HINST", cardinal);
    env.AddTypeAlias("HWND", cardinal);
    const script::Type* pchar = env.FindType("pchar");
    env.AddTypeAlias("PAnsiChar", pchar);
    for (const char* alias : {"MakeIntAtomA", "MakeIntAtomW", "MakeIntAtom"}) {
      env.AddTypeAlias(alias, pchar);
    }
  }
};

}  // namespace

// Gives the import the signature that Declaring takes as a function pointer. CallProc later looks
// up ttamberkparams to check a routine's parameters and to build its arguments.
void DeclareTamberkClasses(script::Environment& env) { ImportTamberkParams(env); }

std::unique_ptr<script::ImportPlugin> MakeTypeAliasPlugin() {
  return std::make_unique<TypeAliasPlugin>();
}

}  // namespace scripthost
