/*
 * Checks the multipart form encoder through its COM interface, and the table of content types read
 * from the registry. Fields and files are added first; WriteAll then writes the same encoder to a
 * file, a stream and a text, so that the three results can be compared byte for byte. The registry
 * tests make keys of their own and remove them again. As the system's table is read once per
 * process, the test that adds a type runs its check in a child process.
 */
#include <gtest/gtest.h>

#include <regex>

#include "FormData/FormDataIntf.h"
#include "FormData/MimeTypeRegistry.h"
#include "Text/Utf.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

namespace {

using Microsoft::WRL::ComPtr;
using testing_support::EnvVar;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// Everything the encoder writes, in the three ways it can write it.
struct Written {
  HRESULT toFile, toStream;
  std::string file, stream;
  std::wstring text;
};

// Writes one encoder three times in a row, so writing must not use up its members. A failed write
// does not stop the others; the caller judges the stored results.
Written WriteAll(nimbrel::formdata::IMultiPartFormDataEncoder* encoder, const ScratchDir& dir) {
  Written w{};
  w.toFile = encoder->SaveToFile(dir / L"body.bin");
  w.file = ReadFileBytes(dir / L"body.bin");
  ComPtr<IStream> stream;
  // TRUE ties the memory block to the stream and frees it with the last release, so the bytes must
  // be copied out while the stream is alive.
  EXPECT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
  w.toStream = encoder->SaveToStream(stream.Get());
  HGLOBAL memory = nullptr;
  ::GetHGlobalFromStream(stream.Get(), &memory);
  STATSTG stat{};
  // The size comes from the stream because the memory block behind it may be larger than what was
  // written. STATFLAG_NONAME avoids a name string that would have to be freed.
  stream->Stat(&stat, STATFLAG_NONAME);
  // Copies by length, since file content may hold zero bytes, and does so before the block is
  // unlocked.
  w.stream.assign(static_cast<const char*>(::GlobalLock(memory)), size_t(stat.cbSize.QuadPart));
  ::GlobalUnlock(memory);
  w.text = encoder->GetText();
  return w;
}

TEST(FormDataEncoder, NewEncoderHasATimeStampBoundary) {
  auto encoder = nimbrel::formdata::NewMultiPartFormDataEncoder();
  const std::wstring boundary = encoder->GetBoundary();
  // 17 digits in all: "20" and 15 more, for a date and time down to the millisecond.
  EXPECT_TRUE(std::regex_match(text::WideToUtf8(boundary), std::regex("20[0-9]{15}")));
  EXPECT_EQ(encoder->GetContentType(), L"multipart/form-data; boundary=" + boundary + L"; ");
  encoder->SetBoundary(L"X");
  EXPECT_EQ(encoder->GetContentType(), L"multipart/form-data; boundary=" + boundary + L"; ");

  ComPtr<nimbrel::formdata::IFormData> asForm;
  ASSERT_EQ(encoder.As(&asForm), S_OK);
  // The conversion at compile time and the one through QueryInterface must lead to the same
  // interface pointer.
  EXPECT_EQ(static_cast<nimbrel::formdata::IFormData*>(encoder.Get()), asForm.Get());
}

TEST(FormDataEncoder, BodyByteForByteFromDiskAndMemoryFiles) {
  ScratchDir dir;
  // The explicit length 4 keeps the zero byte and the "c" after it; a plain literal would end at
  // "ab".
  ASSERT_TRUE(WriteFileBytes(dir / L"a.nimpubdata", std::string("ab\0c", 4)));
  ASSERT_TRUE(WriteFileBytes(dir / L"b.nimpubdata", "on disk"));
  const std::string a = text::WideToUtf8(dir / L"a.nimpubdata");
  const std::string b = text::WideToUtf8(dir / L"b.nimpubdata");

  auto encoder = nimbrel::formdata::NewMultiPartFormDataEncoder();
  encoder->SetBoundary(L"BND");
  encoder->AddField(L"t", L"v");
  encoder->AddFile(L"a", dir / L"a.nimpubdata");
  // The same file exists on disk with other content, so the body shows which source wins: the data
  // given here.
  encoder->AddFileData(L"b", dir / L"b.nimpubdata", L"in memory");
  encoder->AddField(L"T", L"v2");  // replaces "t"
  // The replaced field keeps its first place, so "v2" comes before both files. File names go out
  // as the full path, in UTF-8.
  const std::string expected =
      "--BND\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nv2\r\n"
      "\r\n--BND\r\nContent-Disposition: form-data; name=\"a\"; filename=\"" +
      a +
      "\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      std::string("ab\0c", 4) +
      "\r\n"
      "\r\n--BND\r\nContent-Disposition: form-data; name=\"b\"; filename=\"" +
      b +
      "\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nin memory"
      "\r\n--BND--\r\n";
  const Written w = WriteAll(encoder.Get(), dir);
  EXPECT_EQ(w.toFile, S_OK);
  EXPECT_EQ(w.toStream, S_OK);
  EXPECT_EQ(w.file, expected);
  EXPECT_EQ(w.stream, expected);
  EXPECT_EQ(w.text, text::Utf8ToWide(expected));

  EXPECT_EQ(encoder->Count(), 3);
  EXPECT_EQ(encoder->Names(1), L"a");
  EXPECT_EQ(encoder->ValueFromIndex(0), L"v2");
  // Valid indexes are 0 to 2; one past the end gives an empty text, not an error.
  EXPECT_EQ(encoder->Names(3), L"");
  ASSERT_NE(encoder->FileContent(L"B"), nullptr);
  EXPECT_STREQ(encoder->FileContent(L"B"), "on disk");  // the file, not the memory data
  // Null covers both a member that is no file and a name that is not there.
  EXPECT_EQ(encoder->FileContent(L"t"), nullptr);
  EXPECT_EQ(encoder->FileContent(L"absent"), nullptr);

  encoder->Reset();
  EXPECT_EQ(encoder->Count(), 0);
  EXPECT_EQ(encoder->GetText(), L"--" + encoder->GetBoundary() + L"--\r\n");
}

TEST(FormDataEncoder, NameInjectionIsPercentEncoded) {
  ScratchDir dir;
  auto encoder = nimbrel::formdata::NewMultiPartFormDataEncoder();
  encoder->SetBoundary(L"BND");
  // Written raw, the quote would end the name and the double line break would end the part's
  // header. Quote, CR and LF become %22, %0D and %0A, while the colon and the angle brackets stay
  // as they are.
  encoder->AddField(L"x\"\r\nContent-Type: text/html\r\n\r\n<b>", L"1");
  encoder->AddFileData(L"f", L"evil\".txt\"\r\n", L"2");
  const std::string expected =
      "--BND\r\nContent-Disposition: form-data; "
      "name=\"x%22%0D%0AContent-Type: text/html%0D%0A%0D%0A<b>\"\r\n\r\n1\r\n"
      "\r\n--BND\r\nContent-Disposition: form-data; name=\"f\"; "
      "filename=\"evil%22.txt%22%0D%0A\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n2"
      "\r\n--BND--\r\n";
  EXPECT_EQ(WriteAll(encoder.Get(), dir).file, expected);
}

TEST(FormDataEncoder, MissingFileFailsAndKeepsWhatWasWritten) {
  ScratchDir dir;
  auto encoder = nimbrel::formdata::NewMultiPartFormDataEncoder();
  encoder->SetBoundary(L"BND");
  encoder->AddField(L"t", L"v");
  encoder->AddFile(L"f", dir / L"missing.bin");
  const Written w = WriteAll(encoder.Get(), dir);
  EXPECT_TRUE(FAILED(w.toFile));
  EXPECT_TRUE(FAILED(w.toStream));
  // Searching backwards from position 0 can match only at the start, so this asks whether the file
  // begins with the field that was written before the failure.
  EXPECT_EQ(w.file.rfind("--BND\r\nContent-Disposition: form-data; name=\"t\"", 0), 0u);
  EXPECT_EQ(w.file, w.stream);
  // Unlike the file and the stream, the text form gives nothing at all when a part fails.
  EXPECT_EQ(w.text, L"");
  EXPECT_EQ(encoder->FileContent(L"f"), nullptr);
}

// A key of this test's own holding extension keys, removed at the end.
class TempClassesKey {
 public:
  explicit TempClassesKey(HKEY root, const std::wstring& path) : root_(root), path_(path) {
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                      nullptr);
  }
  ~TempClassesKey() {
    // The handle is closed first because Windows keeps a deleted key around until its last handle
    // is closed.
    key_.reset();
    ::RegDeleteTreeW(root_, path_.c_str());
  }
  // A null content type makes the subkey without the value, which is a case of its own for the
  // reader of the table.
  void Add(const std::wstring& sub, const wchar_t* contentType) {
    win::UniqueRegKey k;
    ::RegCreateKeyExW(key_.get(), sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(),
                      nullptr);
    if (contentType) {
      ::RegSetValueExW(k.get(), L"Content Type", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(contentType),
                       DWORD((wcslen(contentType) + 1) * sizeof(wchar_t)));
    }
  }
  HKEY get() const { return key_.get(); }

 private:
  HKEY root_;
  std::wstring path_;
  win::UniqueRegKey key_;
};

TEST(FormDataEncoder, MimeTableReadsContentTypesOfExtensionKeys) {
  // The process id in the path keeps test runs at the same time from sharing, and deleting, one
  // key.
  TempClassesKey classes(HKEY_CURRENT_USER,
                         L"Software\\NimpubTest\\mime" + std::to_wstring(::GetCurrentProcessId()));
  classes.Add(L".Abc", L"Text/X-Abc");
  classes.Add(L".none", nullptr);
  classes.Add(L"noDot", L"text/x-nodot");
  const nimbrel::formdata::MimeTable table = nimbrel::formdata::ReadMimeTable(classes.get());
  // One of three keys counts: ".none" has no content type and "noDot" does not begin with a dot.
  EXPECT_EQ(table.Size(), 1u);
  // The extension is matched without regard to case, and the type comes back in lower case
  // although it was stored as "Text/X-Abc".
  EXPECT_EQ(table.TypeOf(L"file.ABC"), L"text/x-abc");
}

TEST(FormDataEncoder, FilePartsTakeTheSystemsContentType) {
  const std::wstring extension = L".nimpub" + std::to_wstring(::GetCurrentProcessId());
  // Writing here needs administrator rights. The key is the extension's own, so the value goes
  // straight onto it; its 30 bytes are 14 characters and the terminator, two bytes each.
  TempClassesKey classes(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + extension);
  ::RegSetValueExW(classes.get(), L"Content Type", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(L"image/x-nimpub"), 30);
  // The table is read once per process: look in a fresh one.
  const auto code = testing_support::RunTestInChild(
      "FormDataEncoder.DISABLED_ChildSeesTheContentType", {{{L"NIMPUB_EXT", extension}}});
  // No value means that the child gave no exit code; 0 below means that its test passed.
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
}

// The prefix keeps this out of normal runs, where the environment variable with the extension
// would not be set; the test above starts it by name.
TEST(FormDataEncoder, DISABLED_ChildSeesTheContentType) {
  auto encoder = nimbrel::formdata::NewMultiPartFormDataEncoder();
  encoder->SetBoundary(L"B");
  encoder->AddFileData(L"f", L"pic" + EnvVar(L"NIMPUB_EXT"), L"x");
  EXPECT_NE(encoder->GetText().find(L"Content-Type: image/x-nimpub\r\n"), std::wstring::npos);
  EXPECT_EQ(nimbrel::formdata::GetMimeTypeOfFile(L"other.unknown-ext"),
            L"application/octet-stream");
}

}  // namespace
