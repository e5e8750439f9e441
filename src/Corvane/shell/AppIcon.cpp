/*
 * Keeps one process-wide icon, loaded from a file; an attempt that fails leaves the earlier icon
 * in place.
 */
#include "shell/AppIcon.h"

#include "Text/PathText.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace shell {

namespace {
win::UniqueIcon gAppIcon;
}

std::wstring ResolveAppIconPath(const std::wstring& name, const std::wstring& programPath) {
  // A missing file with a drive comes back unchanged, so SetAppIcon's own existence check is what
  // turns it away.
  if (win::FileExists(name) || (name.size() > 1 && name[1] == L':')) return name;
  return text::GetParentFolder(programPath) + name;
}

int SetAppIcon(const std::wstring& name) {
  if (name.size() <= 2) return 0;
  const std::wstring path = ResolveAppIconPath(name, win::ModulePath(nullptr));
  if (!win::FileExists(path)) return 0;
  HICON icon = static_cast<HICON>(
      ::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
  if (!icon) return 0;
  gAppIcon.reset(icon);
  return 1;
}

HICON AppIconHandle() { return gAppIcon.get(); }

}  // namespace shell
