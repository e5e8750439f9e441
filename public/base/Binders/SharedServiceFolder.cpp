#include "Binders/SharedServiceFolder.h"

#include <windows.h>

namespace binders {

std::string SharedServiceFolder() {
  char system[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryA(system, MAX_PATH);
  // "C:\windows\system32" -> "C:\"; a system folder that cannot be read falls back to C:.
  const std::string drive = (n >= 2 && n < MAX_PATH && system[1] == ':')
                                ? std::string(system, 2) + "\\"
                                : std::string("C:\\");
  return drive + "Tamberk\\ZQEnvUpdate\\";
}

}  // namespace binders
