#pragma once
// TTamberkParams: the argument list a script function of the framework receives and fills
// (function Name(input, output: TTamberkParams): Integer). A dynamic array of variants, used by
// native code and, through its import, by scripts. An index outside 0..Count-1 is an error
// (script::Error, a run-time error at the script's call), never a read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/Environment.h"
#include "shell/ScriptHost.h"

namespace scripthost {

class TTamberkParams final : public script::Object {
 public:
  explicit TTamberkParams(const script::HostClass* cls) : Object(cls) {}
  std::int64_t Count() const { return static_cast<std::int64_t>(FParams.size()); }
  void AddV(script::Value v);
  script::Value GetV(std::int64_t index) const;
  void SetV(std::int64_t index, script::Value v);

  // The framework's argument lists in and out.
  void Assign(const shell::ScriptParams& values);
  shell::ScriptParams ToParams() const;

 protected:
  bool FreeRequested() override;

 private:
  std::size_t Checked(std::int64_t index) const;
  std::vector<script::Value> FParams;
};

// Registers the class TTamberkParams (derived from TObject) with its methods; answers it.
const script::HostClass& ImportTamberkParams(script::Environment& env);

}  // namespace scripthost
