// Export of the day log.
#include "CorvaneApi.h"
#include "DayLog.h"

extern "C" void __stdcall WriteLog(const char* text) {
  WriteLogMsg(text ? text : "");
}
