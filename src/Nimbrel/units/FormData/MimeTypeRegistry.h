#pragma once
// Content types of file-name extensions as the system registers them.
#include <windows.h>

#include "MimeTable.h"

namespace nimbrel::formdata {

// Every sub-key of `classesRoot` whose name begins with "." and that has a "Content Type"
// value; keys that cannot be read are skipped.
MimeTable ReadMimeTable(HKEY classesRoot);

}  // namespace nimbrel::formdata
