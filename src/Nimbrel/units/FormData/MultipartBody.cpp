/*
 * Builds the body piece by piece and pushes each piece to the sink as soon as it is ready, so file
 * content never has to be gathered here. WriteMultipartBody walks the members in order, takes a
 * file's content from memory if present and otherwise from the caller's reader, and ends with the
 * closing delimiter.
 */
#include "MultipartBody.h"

#include <cstdio>

#include "Text/Utf.h"

namespace nimbrel::formdata {

namespace {

// The result points into the caller's vector and holds only while that is unchanged. A null list
// means that files are read through the reader.
const InMemoryFile* FindMemoryFile(const std::vector<InMemoryFile>* files,
                                   const std::wstring& fileName) {
  if (!files) return nullptr;
  for (const InMemoryFile& file : *files) {
    if (text::WideEqualsNoCase(file.fileName, fileName)) return &file;
  }
  return nullptr;
}

}  // namespace

std::wstring FormatBoundary(const LocalTimeStamp& t) {
  char digits[32];
  // Zero padding and the remainders keep each group at its width: month 3 becomes "03" and
  // millisecond 45 becomes "045".
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%03d", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100,
                t.millisecond % 1000);
  return text::Utf8ToWide(digits);
}

std::wstring MultipartContentType(std::wstring_view boundary) {
  return L"multipart/form-data; boundary=" + std::wstring(boundary) + L"; ";
}

std::string EscapeDispositionName(std::wstring_view name) {
  std::string out;
  // Comparing single bytes works because UTF-8 uses values below 0x80 only for ASCII characters. A
  // percent sign passes unchanged, so a quote and a literal "%22" come out alike.
  for (const char c : text::WideToUtf8(name)) {
    switch (c) {
      case '"': out += "%22"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring WriteMultipartBody(const FormMembers& members, std::wstring_view boundary,
                                const MultipartSources& sources, const ByteSink& sink) {
  const std::string dashBoundary = "--" + text::WideToUtf8(boundary);
  // The line break owed after the last part's content, sent together with whatever follows it. It
  // stays empty until a part has been written, so a form without members gives just the closing
  // delimiter.
  std::string_view pending;
  for (const FormMember& member : members.All()) {
    if (member.kind == kFormField) {
      std::string part(pending);
      part += dashBoundary + "\r\nContent-Disposition: form-data; name=\"" +
              EscapeDispositionName(member.name) + "\"\r\n\r\n" + text::WideToUtf8(member.value);
      sink(part);
    } else if (member.kind == kFormFile) {
      std::string header(pending);
      header += "\r\n" + dashBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                EscapeDispositionName(member.name) + "\"; filename=\"" +
                EscapeDispositionName(member.value) +
                "\"\r\nContent-Type: " + text::WideToUtf8(sources.mimeType(member.value)) +
                "\r\n\r\n";
      sink(header);
      if (const InMemoryFile* file = FindMemoryFile(sources.memoryFiles, member.value)) {
        sink(text::WideToUtf8(file->data));
      } else if (!sources.readFile(member.value, sink)) {
        // Leaves without the closing delimiter, so the output ends after this part's header.
        return member.value;
      }
    } else {
      // An unknown kind writes nothing and leaves `pending` as it was.
      continue;
    }
    pending = "\r\n";
  }
  sink(std::string(pending) + dashBoundary + "--\r\n");
  return {};
}

}  // namespace nimbrel::formdata
