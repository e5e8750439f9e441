// The run-time library's streams: TStream's calls, TMemoryStream, TStringStream and TFileStream
// (through the host's file system). Buffers are strings: Read fills one, Write takes one.
#include <algorithm>

#include "script/Classes.h"
#include "script/Runtime.h"

namespace script {
namespace {

// Bytes in memory with a position: TMemoryStream and TStringStream. It never grows past the
// run's string limit (a write there fails).
class MemoryStream final : public StreamObject {
 public:
  // The limit is fixed at construction, and Write, Seek and SetSize all measure against it. The
  // starting bytes are taken as they come, without a check here.
  MemoryStream(const HostClass* cls, std::string bytes, std::size_t limit)
      : StreamObject(cls), data(std::move(bytes)), limit_(limit) {}
  std::string data;
  // Counted in bytes from 0. It may lie beyond the end of data after a Seek, so code that
  // subtracts it from the size has to compare the two first.
  std::size_t position = 0;

  std::size_t Read(char* buffer, std::size_t count) override {
    // The comparison comes first because the subtraction is unsigned and would wrap with the
    // position past the end. With 10 bytes, position 7 and count 5, n is 3; at position 12 it is
    // 0.
    const std::size_t n = position < data.size() ? std::min(count, data.size() - position) : 0;
    std::copy_n(data.data() + position, n, buffer);
    position += n;
    return n;
  }
  std::size_t Write(const char* buffer, std::size_t count) override {
    // Written as a subtraction so that position + count cannot overflow. With a limit of 100,
    // position 90 and count 20, 90 > 80 holds and nothing is stored: a write is taken whole or not
    // at all.
    if (count > limit_ || position > limit_ - count) return 0;
    // Grows the buffer only when the write passes its end, and zeroes any gap a Seek left. Writing
    // 2 bytes at position 5 of an empty stream gives 7 bytes, the first 5 of them zero.
    if (position + count > data.size()) data.resize(position + count, '\0');
    std::copy_n(buffer, count, data.data() + position);
    position += count;
    return count;
  }
  // Origin 0 counts from the start, 1 from the current position and any other value from the end.
  // A target below 0 or above the limit returns -1 and leaves the position where it was.
  std::int64_t Seek(std::int64_t offset, int origin) override {
    const std::int64_t base = origin == 0   ? 0
                              : origin == 1 ? static_cast<std::int64_t>(position)
                                            : static_cast<std::int64_t>(data.size());
    const std::int64_t to = base + offset;
    if (to < 0 || static_cast<std::uint64_t>(to) > limit_) return -1;
    position = static_cast<std::size_t>(to);  // past the end is allowed; a write fills the gap
    return to;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(data.size()); }
  bool SetSize(std::int64_t size) override {
    if (size < 0 || static_cast<std::uint64_t>(size) > limit_) return false;
    data.resize(static_cast<std::size_t>(size), '\0');
    // Shrinking pulls the position back to the new end. Growing leaves it alone unless it was
    // already past the new size.
    position = std::min(position, data.size());
    return true;
  }

 protected:
  // The object itself can outlive this call through other shared pointers, so only its bytes are
  // given up. clear() alone keeps the capacity, hence the shrink request after it.
  bool FreeRequested() override {
    data.clear();
    data.shrink_to_fit();
    return true;
  }

 private:
  std::size_t limit_;
};

// A stream over a file handle of the host. The handle is gone after FreeRequested while script
// variables may still refer to the object, so each operation tests it first. A closed stream moves
// 0 bytes, reports size 0 and answers -1 or false to Seek and SetSize, which the script-level
// calls turn into stream errors.
class FileStream final : public StreamObject {
 public:
  FileStream(const HostClass* cls, std::unique_ptr<HostFile> file)
      : StreamObject(cls), file_(std::move(file)) {}
  std::size_t Read(char* buffer, std::size_t count) override {
    return file_ ? file_->Read(buffer, count) : 0;
  }
  std::size_t Write(const char* buffer, std::size_t count) override {
    return file_ ? file_->Write(buffer, count) : 0;
  }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    return file_ ? file_->Seek(offset, origin) : -1;
  }
  std::int64_t Size() override { return file_ ? file_->Size() : 0; }
  bool SetSize(std::int64_t size) override { return file_ && file_->SetSize(size); }

 protected:
  bool FreeRequested() override {  // closes the file
    file_.reset();
    return true;
  }

 private:
  // Sole owner of the handle; resetting it destroys the HostFile.
  std::unique_ptr<HostFile> file_;
};

StreamObject& Stream(NativeArgs& a) { return a.Self<StreamObject>(); }

// Fetches a stream passed as argument i, raising the script's access violation for nil. The cast
// is unchecked, so the registered signature has to declare that parameter as a TStream.
StreamObject& StreamArg(NativeArgs& a, std::size_t i) {
  auto* s = static_cast<StreamObject*>(a.Cell(i).Obj());
  if (!s) throw Error("Nil object reference", ErrorClass::EAccessViolation);
  return *s;
}

// Up to `count` bytes from the stream's position into `out`, within the run's string limit.
std::size_t ReadInto(NativeArgs& a, StreamObject& s, std::int64_t count, std::string& out) {
  // Seek(0, 1) moves nothing and returns the current position. A position past the end gives a
  // negative difference, which becomes 0.
  const std::int64_t left = std::max<std::int64_t>(s.Size() - s.Seek(0, 1), 0);
  const std::int64_t n = std::clamp<std::int64_t>(count, 0, left);
  // Checked before the buffer is allocated, and on the clamped count: a script may ask for MaxInt
  // bytes of a short stream without tripping the limit.
  a.ctx.CheckStringLength(static_cast<std::size_t>(n), Pos{});
  out.resize(static_cast<std::size_t>(n));
  // A stream may deliver fewer bytes than it was asked for, so the string is cut to what really
  // arrived.
  out.resize(s.Read(out.data(), out.size()));
  return out.size();
}

// Writes the first `count` bytes of the string. A negative count writes nothing and one beyond the
// string is cut to its length; the result is what the stream accepted, which can be less.
std::size_t WriteFrom(StreamObject& s, const std::string& bytes, std::int64_t count) {
  const auto n =
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, std::int64_t(bytes.size())));
  return s.Write(bytes.data(), n);
}

// Looked up at each call, so a host without a file system can still register the classes; a script
// gets the error only when it touches a file.
HostFiles& Files(const Environment& env) {
  if (!env.files) throw Error("File access is not available");
  return *env.files;
}

// The whole high byte marks creation. A mode counts as create only if all of these bits are set,
// so sharing bits may be added: 0xFF20 still passes the test in TFileStream's constructor.
constexpr std::uint32_t kCreate = 0xFF00;

}  // namespace

// Does not return: it throws EFCreateError or EFOpenError with the host's reason after the quoted
// name. Callers rely on this and go on without a return of their own after the failed branch.
void FileOpenFailed(const std::string& name, bool create, const std::string& reason) {
  throw Error(std::string(create ? "Cannot create file \"" : "Cannot open file \"") + name +
                  "\". " + reason,
              create ? ErrorClass::EFCreateError : ErrorClass::EFOpenError);
}

// Reads from the start whatever the stream's position was, and leaves the position after the last
// byte read. The length is checked before the allocation, and the string is shortened if the
// stream delivers less than its size.
std::string ReadWholeStream(Ctx& c, StreamObject& stream) {
  const std::int64_t size = std::max<std::int64_t>(stream.Size(), 0);
  c.CheckStringLength(static_cast<std::size_t>(size), Pos{});
  stream.Seek(0, 0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

// The lambdas keep a reference to env and pointers to its classes, so env has to outlive the
// registered calls, and a HostClass must stay at its address while further classes are added.
void RegisterRtlStreams(Environment& env) {
  const BuiltinTypes& b = Builtins();
  const std::pair<const char*, std::int64_t> constants[] = {
      {"soFromBeginning", 0},     {"soFromCurrent", 1},      {"soFromEnd", 2},
      {"soBeginning", 0},         {"soCurrent", 1},          {"soEnd", 2},
      {"fmCreate", kCreate},      {"fmOpenRead", 0},         {"fmOpenWrite", 1},
      {"fmOpenReadWrite", 2},     {"fmShareCompat", 0},      {"fmShareExclusive", 0x10},
      {"fmShareDenyWrite", 0x20}, {"fmShareDenyRead", 0x30}, {"fmShareDenyNone", 0x40},
  };
  for (const auto& [name, value] : constants) env.AddConstant(name, &b.word, Value::Int(value));

  HostClass& stream = env.AddClass("TStream", env.ObjectClass());
  env.AddMethod(
      stream, "function Read(var Buffer: string; Count: Integer): Integer", [](NativeArgs& a) {
        std::string bytes;
        a.Result().SetInt(static_cast<std::int64_t>(ReadInto(a, Stream(a), a.Int(1), bytes)));
        // The script's buffer is replaced, not overlaid: afterwards its length is exactly the
        // number of bytes read.
        a.Cell(0).SetStr(std::move(bytes));
      });
  env.AddMethod(stream, "procedure ReadBuffer(var Buffer: string; Count: Integer)",
                [](NativeArgs& a) {
                  std::string bytes;
                  // Reading short is an error here, unlike in Read. With 5 bytes left and Count 8
                  // the stream has already moved 5 bytes when the error is raised, but Buffer
                  // keeps its old text. A negative Count asks for 0 bytes and succeeds.
                  if (ReadInto(a, Stream(a), a.Int(1), bytes) !=
                      static_cast<std::uint64_t>(std::max<std::int64_t>(a.Int(1), 0))) {
                    throw Error("Stream read error", ErrorClass::EReadError);
                  }
                  a.Cell(0).SetStr(std::move(bytes));
                });
  env.AddMethod(
      stream, "function Write(Buffer: string; Count: Integer): Integer", [](NativeArgs& a) {
        a.Result().SetInt(static_cast<std::int64_t>(WriteFrom(Stream(a), a.Str(0), a.Int(1))));
      });
  env.AddMethod(stream, "procedure WriteBuffer(Buffer: string; Count: Integer)", [](NativeArgs& a) {
    // The same clamp as in WriteFrom, so a Count beyond the string is no error: 'abc' with Count
    // 10 wants 3 bytes. Only a stream that takes fewer than that raises.
    const std::int64_t want = std::clamp<std::int64_t>(a.Int(1), 0, std::int64_t(a.Str(0).size()));
    if (static_cast<std::int64_t>(WriteFrom(Stream(a), a.Str(0), a.Int(1))) != want) {
      throw Error("Stream write error", ErrorClass::EWriteError);
    }
  });
  env.AddMethod(stream, "function Seek(Offset: Int64; Origin: Word): Int64", [](NativeArgs& a) {
    // The remainder keeps the origin within the three known values; 3 means the beginning again.
    const std::int64_t at = Stream(a).Seek(a.Int(0), static_cast<int>(a.Int(1) % 3));
    if (at < 0) throw Error("Stream seek error", ErrorClass::EStreamError);
    a.Result().SetInt(at);
  });
  // Copies Count bytes from the source's position (0: the whole source from its start).
  env.AddMethod(stream, "function CopyFrom(Source: TStream; Count: Int64): Int64",
                [](NativeArgs& a) {
                  StreamObject& from = StreamArg(a, 0);
                  std::int64_t count = a.Int(1);
                  if (count == 0) {
                    from.Seek(0, 0);
                    count = from.Size();
                  }
                  std::string bytes;
                  // A short read raises before anything is written, though the source has moved by
                  // then. With 2 bytes left and Count 5, 2 differs from 5. A negative count also
                  // ends here, since it turns into a huge unsigned number while ReadInto reads 0
                  // bytes.
                  if (ReadInto(a, from, count, bytes) != static_cast<std::uint64_t>(count) ||
                      Stream(a).Write(bytes.data(), bytes.size()) != bytes.size()) {
                    throw Error("Stream read error", ErrorClass::EReadError);
                  }
                  a.Result().SetInt(count);
                });
  env.AddProperty(
      stream, "property Position: Int64",
      [](NativeArgs& a) { a.Result().SetInt(Stream(a).Seek(0, 1)); },
      [](NativeArgs& a) {
        if (Stream(a).Seek(a.Int(0), 0) < 0)
          throw Error("Stream seek error", ErrorClass::EStreamError);
      });
  env.AddProperty(
      stream, "property Size: Int64", [](NativeArgs& a) { a.Result().SetInt(Stream(a).Size()); },
      [](NativeArgs& a) {
        if (!Stream(a).SetSize(a.Int(0)))
          throw Error("Stream write error", ErrorClass::EWriteError);
      });

  HostClass& memory = env.AddClass("TMemoryStream", &stream);
  const HostClass* memoryClass = &memory;
  // Valid for TMemoryStream and TStringStream alike, as both constructors make a MemoryStream; a
  // TFileStream object must not reach it.
  auto mem = [](NativeArgs& a) -> MemoryStream& { return a.Self<MemoryStream>(); };
  env.AddMethod(memory, "constructor Create", [memoryClass](NativeArgs& a) {
    a.Result().SetObj(
        std::make_shared<MemoryStream>(memoryClass, std::string(), a.ctx.limits.maxStringBytes));
  });
  env.AddMethod(memory, "procedure Clear", [mem](NativeArgs& a) { mem(a).SetSize(0); });
  env.AddMethod(memory, "procedure LoadFromFile(FileName: string)", [&env, mem](NativeArgs& a) {
    // The file is read into a local string first, so a failed read leaves the stream's bytes and
    // position untouched.
    std::string bytes, reason;
    if (!Files(env).ReadAll(a.Str(0), bytes, reason)) {
      FileOpenFailed(a.Str(0), false, reason);
    }
    mem(a).data = std::move(bytes);
    mem(a).position = 0;
  });
  env.AddMethod(memory, "procedure SaveToFile(FileName: string)", [&env, mem](NativeArgs& a) {
    std::string reason;
    // Saves the bytes from first to last, regardless of the position, which does not move. Failure
    // is reported as a create error.
    if (!Files(env).WriteAll(a.Str(0), mem(a).data, reason)) {
      FileOpenFailed(a.Str(0), true, reason);
    }
  });
  env.AddMethod(memory, "procedure LoadFromStream(Stream: TStream)", [mem](NativeArgs& a) {
    // The source is copied out before the assignment, so a stream can also be loaded from itself.
    std::string bytes = ReadWholeStream(a.ctx, StreamArg(a, 0));
    mem(a).data = std::move(bytes);
    mem(a).position = 0;
  });
  env.AddMethod(memory, "procedure SaveToStream(Stream: TStream)", [mem](NativeArgs& a) {
    const std::string& bytes = mem(a).data;
    // Sends the whole contents, not just what follows the position, and puts them at the target's
    // own current position.
    if (StreamArg(a, 0).Write(bytes.data(), bytes.size()) != bytes.size()) {
      throw Error("Stream write error", ErrorClass::EWriteError);
    }
  });

  HostClass& text = env.AddClass("TStringStream", &stream);
  const HostClass* textClass = &text;
  env.AddMethod(text, "constructor Create(AString: string)", [textClass](NativeArgs& a) {
    // The position starts at 0, so the first write replaces the initial text instead of appending:
    // Create('abc') followed by WriteString('X') leaves 'Xbc'.
    a.Result().SetObj(
        std::make_shared<MemoryStream>(textClass, a.Str(0), a.ctx.limits.maxStringBytes));
  });
  env.AddMethod(text, "function ReadString(Count: Integer): string", [](NativeArgs& a) {
    std::string bytes;
    // Reads on from the current position; the count returned is not needed, as the string already
    // has the length that was read, down to '' at the end.
    ReadInto(a, Stream(a), a.Int(0), bytes);
    a.Result().SetStr(std::move(bytes));
  });
  env.AddMethod(text, "procedure WriteString(AString: string)", [](NativeArgs& a) {
    WriteFrom(Stream(a), a.Str(0), static_cast<std::int64_t>(a.Str(0).size()));
  });
  // The full contents wherever the position is. There is no setter.
  env.AddProperty(
      text, "property DataString: string", [mem](NativeArgs& a) { a.Result().SetStr(mem(a).data); },
      nullptr);

  HostClass& file = env.AddClass("TFileStream", &stream);
  const HostClass* fileClass = &file;
  env.AddMethod(file, "constructor Create(FileName: string; Mode: Word)",
                [&env, fileClass](NativeArgs& a) {
                  // Open mode and sharing bits travel together in one number, which goes to the
                  // host as it is.
                  const auto mode = static_cast<std::uint32_t>(a.Int(1));
                  std::string reason;
                  auto handle = Files(env).Open(a.Str(0), mode, reason);
                  if (!handle) {
                    FileOpenFailed(a.Str(0), (mode & kCreate) == kCreate, reason);
                  }
                  a.Result().SetObj(std::make_shared<FileStream>(fileClass, std::move(handle)));
                });
}

}  // namespace script
