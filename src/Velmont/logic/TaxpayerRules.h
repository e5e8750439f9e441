#pragma once
// The sibling product's taxpayer file, read by the hand-over check. Pure code.
#include <string_view>

namespace velmont::logic {

// The text parses as JSON with an array member "taxpayers" of at least one element whose first
// element's "nsrsbh" (taxpayer ID), trimmed, is not empty.
bool TaxpayerFileNamesATaxpayer(std::wstring_view jsonText);

}  // namespace velmont::logic
