#pragma once
// Writing a "multipart/form-data" body from form members. Pure code: files are read and
// content types looked up through the caller's functions.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FormMembers.h"

namespace nimbrel::formdata {

struct LocalTimeStamp {
  int year, month, day, hour, minute, second, millisecond;
};
// "yyyymmddhhMMsszzz": 17 digits.
std::wstring FormatBoundary(const LocalTimeStamp& time);
// "multipart/form-data; boundary=<boundary>; ".
std::wstring MultipartContentType(std::wstring_view boundary);

// A name or file name for a part header in UTF-8, with `"`, CR and LF written as %22, %0D and
// %0A so that no name can end its quoted text or the header line.
std::string EscapeDispositionName(std::wstring_view name);

// A file's content handed in beforehand instead of the file on disk.
struct InMemoryFile {
  std::wstring fileName;
  std::wstring data;
};

using ByteSink = std::function<void(std::string_view bytes)>;
// Writes the whole file to the sink; false when it cannot be opened.
using FileReader = std::function<bool(const std::wstring& fileName, const ByteSink& sink)>;
using MimeLookup = std::function<std::wstring(const std::wstring& fileName)>;

struct MultipartSources {
  const std::vector<InMemoryFile>* memoryFiles = nullptr;
  FileReader readFile;
  MimeLookup mimeType;
};

// Writes the body. A file part whose file cannot be read stops the writing: what was written
// stays in the sink and the result is the file's name; "" on success.
std::wstring WriteMultipartBody(const FormMembers& members, std::wstring_view boundary,
                                const MultipartSources& sources, const ByteSink& sink);

}  // namespace nimbrel::formdata
