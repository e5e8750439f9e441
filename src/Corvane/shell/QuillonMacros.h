#pragma once
// The frame object's macros as the process's named configuration store expands file names with
// them (shell/ConfigFiles.h). The frame object reads that store, and the store needs only this of
// the frame object: the expansion is declared here apart from the frame object's header, whose
// unit includes the store's (defined with the frame object, Quillon.cpp). Any thread.
#include <string>

namespace shell {

std::wstring ExpandQuillonMacros(const std::wstring& text);

}  // namespace shell
