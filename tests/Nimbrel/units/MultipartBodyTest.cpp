/*
 * Checks the writer of multipart bodies and the small types around it without touching disk or
 * registry. A fixture holds the members, the files in memory and a map that plays the disk; Body()
 * joins them through callbacks and collects the bytes the writer emits. The expected bodies are
 * spelled out in full, so a change to a separator or header shows at once. The remaining tests
 * cover member names, the boundary text and the lookup of content types.
 */
#include <gtest/gtest.h>

#include <map>

#include "FormData/FormMembers.h"
#include "FormData/MimeTable.h"
#include "FormData/MultipartBody.h"

namespace {

// Writes a body with boundary "B"; disk files come from `disk`, content types from a table
// that knows ".txt".
struct BodyFixture {
  nimbrel::formdata::FormMembers members;
  std::vector<nimbrel::formdata::InMemoryFile> memoryFiles;
  std::map<std::wstring, std::string> disk;
  std::wstring failedFile;

  std::string Body() {
    nimbrel::formdata::MimeTable mime;
    mime.Add(L".txt", L"text/plain");
    // Holds a pointer to the fixture's list and a lambda that uses the fixture, so it must not
    // outlive this call.
    nimbrel::formdata::MultipartSources sources{
        &memoryFiles,
        [this](const std::wstring& name, const nimbrel::formdata::ByteSink& sink) {
          // The map compares names exactly, so a test has to store a disk file under the same
          // spelling as the member's value.
          const auto hit = disk.find(name);
          // False tells the writer that the file cannot be read; the writer then returns this
          // name.
          if (hit == disk.end()) return false;
          sink(hit->second);
          return true;
        },
        [mime](const std::wstring& name) { return mime.TypeOf(name); }};
    std::string out;
    // The returned name is empty when every file could be read.
    failedFile = nimbrel::formdata::WriteMultipartBody(
        members, L"B", sources, [&](std::string_view bytes) { out.append(bytes); });
    return out;
  }
};

TEST(MultipartBody, EmptyFormIsOnlyTheClosingBoundary) {
  BodyFixture f;
  EXPECT_EQ(f.Body(), "--B--\r\n");
}

TEST(MultipartBody, FieldsAndFilesByteForByte) {
  BodyFixture f;
  f.members.Put(L"a", L"1", nimbrel::formdata::kFormField);
  f.members.Put(L"f", L"C:\\d\\x.txt", nimbrel::formdata::kFormFile);
  f.members.Put(L"g", L"y.bin", nimbrel::formdata::kFormFile);
  f.members.Put(L"\x540D", L"\x503C", nimbrel::formdata::kFormField);  // a Chinese name and value
  f.memoryFiles.push_back({L"c:\\D\\X.TXT", L"mem"});  // matched without regard to case
  // A zero byte and a byte that is not valid UTF-8 show that disk content passes through
  // unconverted.
  f.disk[L"y.bin"] = std::string("\x00\xff", 2);
  f.disk[L"C:\\d\\x.txt"] = "disk must not be read";
  // Each value or content is followed by a line break, and a file part begins with one more before
  // its boundary. So "1" and "mem", with a file next, are followed by two, while the content of
  // y.bin, with a field next, is followed by one.
  EXPECT_EQ(f.Body(),
            "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"
            "\r\n"
            "\r\n--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"C:\\d\\x.txt\"\r\n"
            "Content-Type: text/plain\r\n\r\nmem"
            "\r\n"
            "\r\n--B\r\nContent-Disposition: form-data; name=\"g\"; filename=\"y.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
                std::string("\x00\xff", 2) +
                "\r\n--B\r\nContent-Disposition: form-data; name=\"\xE5\x90\x8D\"\r\n\r\n"
                "\xE5\x80\xBC"
                "\r\n--B--\r\n");
  EXPECT_EQ(f.failedFile, L"");
}

TEST(MultipartBody, QuotesAndLineBreaksInNamesArePercentEncoded) {
  BodyFixture f;
  // Unencoded, this name would close its quotes, add a file name of its own and start a new header
  // line.
  f.members.Put(L"a\"; filename=\"evil\r\nX-Injected: 1", L"v", nimbrel::formdata::kFormField);
  f.members.Put(L"f", L"n\"\r\n.txt", nimbrel::formdata::kFormFile);
  // Files in memory are looked up by the raw name; the encoding applies to the header alone.
  f.memoryFiles.push_back({L"n\"\r\n.txt", L"d"});
  EXPECT_EQ(f.Body(),
            "--B\r\nContent-Disposition: form-data; "
            "name=\"a%22; filename=%22evil%0D%0AX-Injected: 1\"\r\n\r\nv"
            "\r\n"
            "\r\n--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n%22%0D%0A.txt\"\r\n"
            "Content-Type: text/plain\r\n\r\nd"
            "\r\n--B--\r\n");
}

TEST(MultipartBody, UnreadableFileStopsAfterItsHeader) {
  BodyFixture f;
  f.members.Put(L"f", L"missing.txt", nimbrel::formdata::kFormFile);
  f.members.Put(L"a", L"1", nimbrel::formdata::kFormField);
  // The header goes out before the content is asked for, so it is already written when the read
  // fails. Neither the field after it nor the closing boundary follows, which leaves the body
  // visibly unfinished.
  EXPECT_EQ(f.Body(),
            "\r\n--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"missing.txt\"\r\n"
            "Content-Type: text/plain\r\n\r\n");
  EXPECT_EQ(f.failedFile, L"missing.txt");
}

TEST(FormMembers, NamesMatchWithoutRegardToCase) {
  nimbrel::formdata::FormMembers m;
  m.Put(L"Name", L"1", nimbrel::formdata::kFormField);
  m.Put(L"NAME", L"2", nimbrel::formdata::kFormField);
  ASSERT_EQ(m.Count(), 1u);
  EXPECT_EQ(m.Value(L"name"), L"2");

  m.Put(L"name", L"f.txt", nimbrel::formdata::kFormFile);  // changes the kind too
  EXPECT_TRUE(m.IsFile(L"Name"));
  m.SetValue(L"name", L"g.txt");  // keeps the kind
  EXPECT_TRUE(m.IsFile(L"Name"));
  m.SetValue(L"other", L"x");  // a new member is a field
  EXPECT_FALSE(m.IsFile(L"other"));
  // Replacing a value keeps the member's place, so "name" is still at 0 and the new member was
  // added at 1.
  EXPECT_EQ(m.IndexOfName(L"OTHER"), 1);
  m.SetValue(L"NaMe", L"");  // an empty value removes
  EXPECT_EQ(m.IndexOfName(L"name"), -1);
  EXPECT_EQ(m.Count(), 1u);
}

TEST(MultipartText, BoundaryAndContentType) {
  // Each number is padded to a fixed width, 4 digits for the year, 2 for the next five and 3 for
  // the milliseconds, so the length stays 17.
  EXPECT_EQ(nimbrel::formdata::FormatBoundary({2026, 1, 2, 3, 4, 5, 6}), L"20260102030405006");
  EXPECT_EQ(nimbrel::formdata::MultipartContentType(L"20260102030405006"),
            L"multipart/form-data; boundary=20260102030405006; ");
}

TEST(MimeTable, LooksUpTheLastExtensionOfTheFileName) {
  nimbrel::formdata::MimeTable table;
  table.Add(L".PNG", L"Image/PNG");
  table.Add(L".png", L"image/other");  // the first entry wins
  // A type with a line break would add a header line to the part, so its extension must answer
  // like an unknown one.
  table.Add(L".bad", L"text/plain\r\nX-Injected: 1");
  // The lookup takes the last extension and ignores the space after it, so "pic.tar.PNG " is a
  // PNG. A dot in a folder name does not count: "C:\a.png\noext" has no extension and gets the
  // default type.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\a\\pic.png", L"image/png"},
      {L"pic.tar.PNG ", L"image/png"},
      {L"C:\\a.png\\noext", L"application/octet-stream"},
      {L"x.unknown", L"application/octet-stream"},
      {L"x.bad", L"application/octet-stream"},
  };
  for (const auto& [file, type] : cases) EXPECT_EQ(table.TypeOf(file), type) << file;
}

}  // namespace
