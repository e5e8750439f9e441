#pragma once
// Reading the tagged values of an argument list: as arguments of a status-text format, and as
// script text of a page call.
#include <string>

#include "native/BodyText.h"
#include "Web/WebNativeCall.h"

namespace native {

// The text of a character or string element (single-byte ones in the system code page); false
// when the element is neither.
bool VarRecText(const TWebVarRec& v, std::wstring& text);

FormatArg FormatArgOf(const TWebVarRec& v);

// The script text of one argument of a page call: numbers and Booleans as literals, texts as
// quoted string literals, an empty pointer as null, an IWebScript object as its script text.
// Throws WebError "not support type: %d" or "not support interface: %d" for anything else.
std::wstring ScriptArgOf(const TWebVarRec& v);

}  // namespace native
