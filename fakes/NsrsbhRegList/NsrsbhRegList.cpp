// The taxpayer-list library of the portal product: GetNsrRegList(request, &output, &error)
// fills the caller's output buffer (1 MiB) or error buffer (1 KiB). The request text picks what
// it does, so tests can play the library's ways:
//   "fail"   answers false with an error text
//   "empty"  answers true with an empty list
//   "full"   fills the whole output buffer without a terminating zero
//   "own"    puts a pointer to its own (static) text in place of the output buffer
//   other    answers [{"zqpath":"<request>"}]
// Journal: "GetNsrRegList|<request>". Faults on request (common/Fault.h).
#include <windows.h>

#include <cstring>
#include <string>

#include "common/FakeJournal.h"
#include "common/Fault.h"

namespace {

constexpr size_t kOutputBytes = 1048576;
char gOwnText[] = "[\"own\"]";

}  // namespace

extern "C" BYTE WINAPI GetNsrRegList(const char* request, char** output, char** error) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetNsrRegList");
  const std::string text = request ? request : "";
  fakes::Journal({L"GetNsrRegList", fakes::FromAnsi(text.c_str())});
  if (text == "fail") {
    const std::string message = fakes::ToAnsi(L"路径无效");
    std::memcpy(*error, message.c_str(), message.size() + 1);
    return 0;
  }
  if (text == "empty") return 1;
  if (text == "full") {
    std::memset(*output, 'x', kOutputBytes);
    return 1;
  }
  if (text == "own") {
    *output = gOwnText;
    return 1;
  }
  const std::string list = "[{\"zqpath\":\"" + text + "\"}]";
  std::memcpy(*output, list.c_str(), list.size() + 1);
  return 1;
}
