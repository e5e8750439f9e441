#pragma once
// The operating-system helpers and script-function bridge of the plug-in in one include.
#include "AnonymousFunction.h"
#include "DiskInfo.h"
#include "FileFacts.h"
#include "KvPair.h"
#include "ProcessTools.h"
#include "RegistryRead.h"
#include "SystemInfo.h"
