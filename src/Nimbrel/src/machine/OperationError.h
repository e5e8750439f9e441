#pragma once
// The error that an operation raises where the page is to be told why it failed (the page
// handler answers "[<method>]" + the message). The message is kept as UTF-8.
#include <stdexcept>
#include <string>

#include "Text/Utf.h"

namespace nimbrel::machine {

class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::wstring& message)
      : std::runtime_error(text::WideToUtf8(message)) {}
};

}  // namespace nimbrel::machine
