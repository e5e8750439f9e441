// The library's engine: the page engine's start-up.
#include "EngineSeam.h"

#include "CefStartup.h"

IEngineStartup& DefaultEngineStartup() { return TCefEngine::Instance(); }
