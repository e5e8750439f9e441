// The client main program.
#include <windows.h>

#include "startup/ProgramEntry.h"
#include "Win/BoundaryGuard.h"

// RunProgram works inside win::Guarded, so the process exit code is whatever Guarded returns.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return win::Guarded("Velmont", 1, [] {
    return velmont::startup::RunProgram(velmont::startup::ProgramArguments());
  });
}
