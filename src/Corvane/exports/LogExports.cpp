// Export of the day log. Needs nothing of the wired library.
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "corvane/CorvaneApi.h"

extern "C" void __stdcall WriteLog(const char* text) {
  win::GuardedVoid("WriteLog", [&] { win::WriteLogMsg(text ? text : ""); });
}
