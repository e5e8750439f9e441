#pragma once
// The objects of the Classes unit that a host extends: components (what has an owner, a name and
// a tag), string lists (a host's list may mirror something else, such as a memo's lines) and
// streams. The script classes are registered by the run-time library (RtlClasses.cpp,
// RtlStreams.cpp); an object whose script class descends from one of these is of the C++ class
// here or one derived from it. The thread that runs scripts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/Environment.h"

namespace script {

class ComponentObject : public Object {
 public:
  using Object::Object;
  std::string name;
  std::int64_t tag = 0;
};

// Names and texts compare without regard to ASCII case (unless the list is case-sensitive), one
// character at a time: a trail byte of a double-byte character is never folded.
class StringList : public Object {
 public:
  explicit StringList(const HostClass* cls, std::function<bool(unsigned char)> isLeadByte = {})
      : Object(cls), isLeadByte_(std::move(isLeadByte)) {}
  enum Duplicates : std::uint8_t { dupIgnore, dupAccept, dupError };
  struct Item {
    std::string text;
    std::shared_ptr<Object> object;
  };
  std::vector<Item> items;
  bool sorted = false;
  bool caseSensitive = false;
  Duplicates duplicates = dupIgnore;
  char delimiter = ',';
  char quoteChar = '"';
  bool strictDelimiter = false;  // DelimitedText: only the delimiter ends an item

  // A list that mirrors something else refreshes itself before each use (Load) and writes itself
  // back after each change (Store).
  virtual void Load() {}
  virtual void Store() {}

  std::size_t Checked(std::int64_t index) const;
  bool Same(const std::string& a, const std::string& b) const;
  // Adds in order (sorted lists keep their order and their duplicates rule); the item's index.
  std::int64_t Add(std::string s, std::shared_ptr<Object> object = nullptr);
  void Sort();
  // Sorted: the binary search's index (where `s` is or would go); unsorted: a search in order.
  bool Find(const std::string& s, std::int64_t& index) const;
  std::string Text() const;
  void SetText(const std::string& text);
  // `strict`: blanks neither end an item nor make it quoted (StrictDelimiter).
  std::string DelimitedText(char delimiter, char quote, bool strict = false) const;
  void SetDelimitedText(const std::string& text, char delimiter, char quote, bool strict = false);
  std::int64_t IndexOfName(const std::string& name) const;

 protected:
  bool FreeRequested() override;

 private:
  int Order(const std::string& a, const std::string& b) const;
  std::function<bool(unsigned char)> isLeadByte_;
};

// A TStrings argument of a host call; nil is a run-time error.
StringList& StringsArg(NativeArgs& a, std::size_t i);
// Replaces a list's items with `texts` (a list that mirrors something writes itself back).
void FillStrings(StringList& list, const std::vector<std::string>& texts);

// TStream: the calls every stream answers. Positions and sizes in bytes.
class StreamObject : public Object {
 public:
  using Object::Object;
  virtual std::size_t Read(char* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const char* buffer, std::size_t count) = 0;
  // origin: 0 start, 1 current, 2 end; -1 when the position cannot be moved there.
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
  virtual std::int64_t Size() = 0;
  virtual bool SetSize(std::int64_t size) = 0;
};

// A file that could not be opened (EFOpenError) or made (EFCreateError), with the system's reason.
[[noreturn]] void FileOpenFailed(const std::string& name, bool create, const std::string& reason);

// The whole content of a stream from its start (its position ends at its end); the run's string
// limit bounds what is read.
std::string ReadWholeStream(Ctx& c, StreamObject& stream);

}  // namespace script
