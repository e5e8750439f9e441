/*
 * Rethrows the exception in flight and picks its text by the type that catches it.
 */
#include "native/WebCall.h"

#include "Win/Ansi.h"

namespace native {

std::wstring CurrentExceptionText() {
  try {
    throw;
  } catch (const WebError& e) {
    // Caught ahead of std::exception, because what() of a WebError is only the fixed "web error".
    return e.text();
  } catch (const std::exception& e) {
    return win::Utf8ToWide(e.what());
  } catch (...) {
    return L"unknown error";
  }
}

}  // namespace native
