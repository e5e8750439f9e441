/*
 * Holds the installed window opener in one file-local slot, filled by the setter and read through
 * the getter.
 */
#include "windows/WindowOpener.h"

#include "windows/Installed.h"

namespace windows {

namespace {
constinit Installed<IWindowOpener> gOpener("the window opener is");
}

IWindowOpener& WindowOpener() { return gOpener.Get(); }

void SetWindowOpener(IWindowOpener* opener) { gOpener.Set(opener); }

}  // namespace windows
