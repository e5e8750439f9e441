// The native-methods plug-in library. Its page methods are still to be built.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
