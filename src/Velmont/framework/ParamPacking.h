#pragma once
// Typed argument lists of the main program (the shared tagged values, Text/TypedParams.h)
// and how they travel: appended to a call object for page functions, or written as the JSON
// typed list {"paramTypes":[...],"paramValues":[...]} for results sent back to pages.
#include <cstdint>
#include <string>
#include <vector>

#include "Text/TypedParams.h"
#include "corvane/ContextIntf.h"

namespace velmont::framework {

using TypedArgs = std::vector<text::TaggedValue>;

// Builders of single arguments.
text::TaggedValue Arg(int value);
text::TaggedValue Arg(std::int64_t value);
text::TaggedValue Arg(bool value);
text::TaggedValue Arg(double value);
text::TaggedValue Arg(std::wstring value);
text::TaggedValue Arg(const wchar_t* value);
text::TaggedValue NullArg();

// Appends each argument through the call object's four adders: 32-bit integers (0), 64-bit
// integers as floating point (0), Booleans (1), extended and currency values (3, currency /
// 10,000), every text and character kind as ANSI text (4), a null pointer as the text "null"
// (4). Any other kind, also a non-null pointer, throws EPackParams ("not support type: %d").
void PackParamsToJsCaller(IJsCallerInf& caller, const TypedArgs& args);

// The typed list as JSON text, converted to ANSI; throws EPackParams like the packer above.
std::string PackFunParams(const TypedArgs& args);

}  // namespace velmont::framework
