// Whatever a field's name or a file's name holds, each part header keeps exactly the line
// breaks and quotes that the format puts there.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FormData/MultipartBody.h"
#include "Text/Utf.h"

namespace {

// The header lines of the part that starts at `from` (up to the blank line).
std::string HeaderAt(const std::string& body, size_t from) {
  const size_t end = body.find("\r\n\r\n", from);
  if (end == std::string::npos) std::abort();
  return body.substr(from, end - from);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::wstring name = text::Utf8ToWide(input.substr(0, split));
  const std::wstring fileName =
      split == std::string::npos ? L"f" : text::Utf8ToWide(input.substr(split + 1));

  nimbrel::formdata::FormMembers members;
  // "x" keeps the fuzzed name apart from the other members' names.
  members.Put(L"field", L"v", nimbrel::formdata::kFormField);
  members.Put(L"x" + name, L"value", nimbrel::formdata::kFormField);
  members.Put(L"file", fileName.empty() ? L"f" : fileName, nimbrel::formdata::kFormFile);
  const std::vector<nimbrel::formdata::InMemoryFile> memory;
  nimbrel::formdata::MultipartSources sources{
      &memory,
      [](const std::wstring&, const nimbrel::formdata::ByteSink& sink) {
        sink("data");
        return true;
      },
      [](const std::wstring&) { return std::wstring(L"text/plain"); }};
  std::string body;
  nimbrel::formdata::WriteMultipartBody(members, L"BND", sources,
                                        [&](std::string_view b) { body.append(b); });

  // Second part: a field header of two lines; third part: a file header of three lines.
  const size_t second = body.find("\r\n--BND\r\n");
  const std::string field = HeaderAt(body, second + 2);
  if (Count(field, "\r") != 1 || Count(field, "\n") != 1 || Count(field, "\"") != 2) std::abort();
  const size_t third = body.find("\r\n\r\n--BND\r\n", second + 2);
  if (third == std::string::npos) std::abort();
  const std::string file = HeaderAt(body, third + 4);
  if (Count(file, "\r") != 2 || Count(file, "\n") != 2 || Count(file, "\"") != 4) std::abort();
  return 0;
}
