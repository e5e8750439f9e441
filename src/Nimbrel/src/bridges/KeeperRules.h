#pragma once
// The usage keeper's record of products: a JSON array with one object per product ("productID",
// "exe", "lastUpdateTime", "statInfos" with one {"date": "yyyymm", "times": 1} per month in
// which the product was used, and the members of the option object merged in). Pure code: builds
// natively too.
#include <string>

#include "Json/JsonIntf.h"

namespace nimbrel::bridges {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Records one use of the product in the array. False when the record already says all this use
// adds (the same program, an empty option "{}" and the month counted already), so the file need
// not be written. An option text that is no JSON object merges nothing.
bool RecordProductUse(const json::IJsonArrayPtr& products, const std::wstring& pid,
                      const std::wstring& appPath, const std::wstring& option,
                      const LocalTime& now);

}  // namespace nimbrel::bridges
