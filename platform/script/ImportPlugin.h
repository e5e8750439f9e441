#pragma once
// An import plug-in: one unit (or group of units) a host offers its scripts. The host keeps its
// plug-ins in a fixed order and drives them: every compile first prepares the run-time side of
// each (ExecOnUses), then, for an environment that has not been filled yet, lets each declare what
// it gives scripts (CompileImport); every run lets each set its run's values (ExecImport). A
// plug-in reports a failure by throwing (std::exception); the host names the plug-in with its
// class name when it passes the failure on. The thread that runs scripts.
#include <string>

#include "script/Environment.h"

namespace script {

class Instance;

class ImportPlugin {
 public:
  virtual ~ImportPlugin() = default;
  virtual std::string ClassName() const = 0;
  virtual void ExecOnUses(Environment&) {}
  virtual void CompileImport(Environment& env) = 0;
  virtual void ExecImport(Instance&) {}
};

}  // namespace script
