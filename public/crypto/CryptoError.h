#pragma once
// The exception raised by the crypto units on malformed input (bad hexadecimal text, bad cipher
// length). Callers that answer pages or configuration reads catch it and answer an empty text.
#include <stdexcept>

namespace crypto {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace crypto
