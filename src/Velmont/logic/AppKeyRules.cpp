#include "logic/AppKeyRules.h"

#include <nlohmann/json.hpp>

#include "crypto/Sha1.h"

namespace velmont::logic {
namespace {

// A JSON string literal of the bytes (quotes included); bytes that are not UTF-8 are kept.
std::string Quoted(std::string_view value) {
  return nlohmann::json(std::string(value))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore);
}

}  // namespace

std::string Sha1HexOfThree(std::string_view a, std::string_view b, std::string_view c) {
  crypto::Sha1Context sha;
  sha.Update(a);
  sha.Update(b);
  sha.Update(c);
  return crypto::SHA1DigestToHex(sha.Final());
}

std::string AppKeyJson(std::string_view timeStamp, std::string_view appKey,
                       std::string_view productCode) {
  return "{\"timeStamp\": " + Quoted(timeStamp) + ", \"appKey\":" + Quoted(appKey) +
         ", \"ProductCode\":" + Quoted(productCode) + "}";
}

}  // namespace velmont::logic
