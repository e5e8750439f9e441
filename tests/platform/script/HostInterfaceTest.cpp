// What the interpreter offers hosts beyond plain functions: objects reached by name at run time,
// outside-library routines through the host's binder, script routines held by events, the file
// system and the process routines the library works through, the statement numbers of run-time
// errors.
#include <gtest/gtest.h>

#include <map>

#include "ScriptHarness.h"
#include "script/Classes.h"
#include "script/CommandLine.h"
#include "script/LateBound.h"

using script_test::RunText;

namespace {

// An object that logs each late-bound call and answers a property store: Get and Put of any
// name, "Fail" raising an error, "Sum" adding its arguments.
class Recorder final : public script::LateBound {
 public:
  Recorder() : LateBound(nullptr) {}
  // One entry for each call, with the number of arguments but not their values, such as "get
  // Sum(3);".
  std::string log;
  // Keyed by the member's name alone: an index argument is not part of the key, so Item['k'] and
  // Item['x'] would share one value.
  std::map<std::string, script::Value> props;
  // The call is logged before anything else, so a failing one leaves its entry too. "Fail" and
  // "Sum" are answered before the property store is touched.
  script::Value Invoke(const std::string& name, Mode mode,
                       std::vector<script::Value>& args) override {
    log += (mode == Mode::Get    ? "get "
            : mode == Mode::Call ? "call "
                                 : "put ") +
           name + "(" + std::to_string(args.size()) + ");";
    if (name == "Fail") throw script::Error("Unknown name: Fail");
    if (name == "Sum") {
      // With no arguments the sum is 0, which the script's w.Sum relies on.
      std::int64_t total = 0;
      for (const auto& v : args) total += v.i;
      return script::Value::Int(total);
    }
    // In a put the assigned value comes last, after any index: Item['k'] := 5 arrives as two
    // arguments, and the 5 is stored.
    if (mode == Mode::Put) props[name] = args.back();
    // A name that was not put before gets a default value here, so a call such as Clear succeeds
    // without being known.
    return props[name];
  }
};

// The routine shares ownership of the recorder, so each GetRecorder gives the script the same
// object and the test can read its log after the run.
void AddRecorder(script::Environment& env, std::shared_ptr<Recorder> recorder) {
  env.AddFunction("function GetRecorder: Variant",
                  [recorder](script::NativeArgs& a) { a.Result().SetObj(recorder); });
}

TEST(HostInterface, LateBoundMembersAreLookedUpWhenTheCallRuns) {
  script::Environment env;
  auto recorder = std::make_shared<Recorder>();
  AddRecorder(env, recorder);
  const auto out = RunText(
      "var v, w: Variant; n: Integer;\n"
      "begin\n"
      "  v := GetRecorder; w := v;\n"
      "  v.Title := 'abc'; v.Clear; v.Item['k'] := 5;\n"
      "  n := v.Sum(1, 2, 3) + w.Sum;\n"
      "  ShowMessage(v.Title + IntToStr(n) + VarToStr(v.Item('k')));\n"
      "end.",
      &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  // v and w hold one object: Sum(1, 2, 3) gives 6 and w.Sum gives 0, so n is 6, shown between the
  // title "abc" and the item 5.
  EXPECT_EQ(out.shown, "abc65");
  // The mode follows from how the script uses the member: Clear stands as a statement and is a
  // call, while Sum and Item are read in expressions and are gets although they take arguments.
  EXPECT_EQ(recorder->log,
            "put Title(1);call Clear(0);put Item(2);get Sum(3);get Sum(0);get Title(0);"
            "get Item(1);");
}

TEST(HostInterface, LateBoundFailuresAreRuntimeErrorsAtTheMember) {
  script::Environment env;
  AddRecorder(env, std::make_shared<Recorder>());
  const auto failing = RunText("var v: Variant;\nbegin v := GetRecorder;\n  v.Fail(1); end.", &env);
  EXPECT_FALSE(failing.ran);
  EXPECT_EQ(failing.error.message, "Unknown name: Fail");
  // Row 3, column 5 is the "F" of Fail, past the two blanks and "v.": the error points at the
  // member, not at the variable.
  EXPECT_EQ(failing.error.pos.row, 3);
  EXPECT_EQ(failing.error.pos.col, 5);
  const auto plain = RunText("var v: Variant;\nbegin v := 5; v.Clear; end.", &env);
  EXPECT_FALSE(plain.ran);
  EXPECT_EQ(plain.error.message,
            "Invalid variant operation: the Variant holds no automation object");
  // Column 17 is likewise the "C" of Clear. That v holds a plain 5 shows when the call runs, not
  // when the script is compiled.
  EXPECT_EQ(plain.error.pos.col, 17);
}

TEST(HostInterface, OutsideRoutinesAreBoundAtTheirFirstCallAndWriteThroughReferences) {
  script::Environment env;
  std::vector<std::string> bound;
  // The binder turns a declaration into the function to call and notes each request, so the list
  // shows how often and in what order the interpreter asks.
  env.externalBinder = [&](const script::ExternalDecl& d) -> script::NativeFn {
    bound.push_back(d.function + "@" + d.library +
                    (d.conv == script::CallConv::Cdecl ? " cdecl" : ""));
    // An exception from the binder becomes a run-time error of the script at the call that needed
    // the routine.
    if (d.library == "missing.dll") throw script::Error("Cannot load library 'missing.dll'");
    return [](script::NativeArgs& a) {  // Fill(buffer, var n): writes into both
      // The cells are the script's own variables, not copies: the first character of s is replaced
      // in place, and n is set through its var parameter.
      a.Cell(0).s[0] = 'X';
      a.Cell(1).SetInt(a.Int(1) * 2);
      a.Result().SetBool(true);
    };
  };
  const auto out = RunText(
      "function Fill(Buffer: PChar; var N: Cardinal): LongBool; external 'FillIt@fill.dll cdecl';\n"
      "function Gone: Integer; external 'Gone@missing.dll';\n"
      "var s: string; n: Cardinal; i: Integer;\n"
      "begin\n"
      "  s := 'abc'; n := 21;\n"
      "  for i := 1 to 2 do Fill(s, n);\n"
      "  ShowMessage(s + IntToStr(n));\n"
      "  Gone;\n"
      "end.",
      &env);
  // Two passes of the loop double n from 21 to 42 to 84; "abc" becomes "Xbc" on the first and
  // stays so. The text is shown before Gone fails, so a missing library does not stop a script
  // ahead of the call.
  EXPECT_EQ(out.shown, "Xbc84");
  EXPECT_FALSE(out.ran);
  EXPECT_EQ(out.error.message, "Cannot load library 'missing.dll'");
  EXPECT_EQ(out.error.pos.row, 8);
  // Fill ran twice but was bound once: the interpreter keeps the function it got. Gone names no
  // convention, so its entry has no suffix.
  EXPECT_EQ(bound, (std::vector<std::string>{"FillIt@fill.dll cdecl", "Gone@missing.dll"}));
}

TEST(HostInterface, OutsideDeclarationsThatCannotWorkDoNotCompile) {
  script::Environment env;
  // Returning no function is enough here: each declaration is refused by the compiler, and the
  // main block calls nothing.
  env.externalBinder = [](const script::ExternalDecl&) -> script::NativeFn { return nullptr; };
  const std::pair<const char*, const char*> cases[] = {
      {"procedure P; external 'P';",
       "[Error] (1:23): Invalid outside-library declaration 'P': 'Name@library.dll stdcall' (or "
       "cdecl) expected"},
      {"procedure P; external 'P@x.dll register';",
       "[Error] (1:23): Calling convention 'register' is not supported for outside-library "
       "routines"},
      {"procedure P(v: Variant); external 'P@x.dll';",
       "[Error] (1:35): 'Variant' cannot be passed to an outside-library routine"},
      {"procedure P(var s: string); external 'P@x.dll';",
       "[Error] (1:38): var 'string' cannot be passed to an outside-library routine"},
      {"procedure P(x: Extended); external 'P@x.dll';",
       "[Error] (1:36): 'Extended' cannot be passed to an outside-library routine: declare it as "
       "Double"},
      {"function F: Currency; external 'F@x.dll';",
       "[Error] (1:32): 'Currency' cannot be returned by an outside-library routine: declare it "
       "as Int64 (the value times 10000)"},
  };
  for (const auto& [decl, message] : cases) {
    SCOPED_TRACE(decl);
    // The declaration stays on row 1, so the columns in the table count from its first character.
    // They point at the quoted text after "external", also when a parameter or the result type is
    // at fault.
    const auto out = RunText(std::string(decl) + "\nbegin end.", &env);
    EXPECT_FALSE(out.compiled);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages.back(), message);
  }
}

// An event holds a script routine and its run: the host calls it later; once the run is gone the
// call does nothing; a failing call goes to the environment's hook.
TEST(HostInterface, EventsCallScriptRoutinesWhileTheirRunExists) {
  script::Environment env;
  std::vector<std::string> errors;
  script_test::AddEventSource(env, "TTestButton", errors);
  auto compiled = script::Compile(env,
                                  "var clicks: Integer; b: TTestButton;\n"
                                  "procedure Clicked(Sender: TObject);\n"
                                  "begin\n"
                                  "  clicks := clicks + 1;\n"
                                  "  if clicks = 2 then raise Exception.Create('second click');\n"
                                  "end;\n"
                                  "begin b := TTestButton.Create; b.OnClick := Clicked;\n"
                                  "  if Assigned(b.OnClick) then clicks := 10; clicks := 0; end.");
  ASSERT_TRUE(compiled.program) << compiled.messages.back().ToString();
  // Held by pointer so that the test can end the run while the event's method lives on.
  auto run = std::make_unique<script::Instance>(*compiled.program);
  script::RunError error;
  // The main block makes the button, attaches Clicked and leaves clicks at 0, so the calls below
  // count from there.
  ASSERT_TRUE(run->RunMain(error)) << error.message;
  auto* b = static_cast<script_test::EventSource*>(run->Global("b")->Obj());
  // This shared pointer keeps the method alive after the run and the button it was attached to are
  // gone.
  auto method = std::dynamic_pointer_cast<script::ScriptMethod>(b->onClick);
  ASSERT_TRUE(method);
  // One argument, for Sender; Clicked does not read it, so a default value will do.
  std::vector<script::Value> args(1);
  EXPECT_TRUE(method->Invoke(args));
  // The second call raises its count to 2 before it raises the exception. Invoke returns false
  // rather than throwing, the message goes to the hook, and the count keeps its new value.
  EXPECT_FALSE(method->Invoke(args));
  EXPECT_EQ(run->Global("clicks")->i, 2);
  EXPECT_EQ(errors, std::vector<std::string>{"second click"});
  run.reset();
  EXPECT_FALSE(method->Invoke(args));  // the run is gone: nothing happens
  // The call into the ended run returns false like a failing one, but reports nothing: the list
  // still holds just the second click.
  EXPECT_EQ(errors.size(), 1u);
  // A routine whose parameters do not fit the event is refused by the compiler, at the "P" in
  // column 20, so no run is needed to find it.
  const auto wrong = RunText(
      "procedure P(n: Integer); begin end;\nvar b: TTestButton;\nbegin b.OnClick := P; end.", &env);
  EXPECT_EQ(wrong.messages.back(), "[Error] (3:20): Incompatible types: 'P' and 'TNotifyEvent'");
}

// Halt in an event routine that a host call of the running script raised ends the script: the
// routine and the run that waits on the call end there, with the exit code Halt gave.
TEST(HostInterface, HaltInAnEventRoutineEndsTheScript) {
  script::Environment env;
  std::vector<std::string> errors;
  script_test::AddEventSource(env, "TTestButton", errors);
  // Plain Halt ends the script as a normal end, so it counts as run; Halt(4) comes back as an
  // error that carries the code.
  for (const char* code : {"", "(4)"}) {
    SCOPED_TRACE(code);
    const auto out = RunText(
        std::string("var b: TTestButton;\n"
                    "procedure Clicked(Sender: TObject);\n"
                    "begin ShowMessage('clicked'); try Halt") +
            code +
            "; finally ShowMessage('finally'); end; end;\n"
            "begin b := TTestButton.Create; b.OnClick := Clicked;\n"
            "  try b.Click; finally ShowMessage('outer finally'); end; ShowMessage('after'); end.",
        &env);
    // Halt passes both finally blocks without running them, the routine's and the one around
    // b.Click, and the statement after the click is not reached either.
    EXPECT_EQ(out.shown, "clicked");
    EXPECT_EQ(out.ran, *code == 0);
    if (*code) {
      EXPECT_EQ(out.error.message, "Halted with exit code 4");
      EXPECT_EQ(out.error.pos.row, 3);
      // Routine 1 is Clicked and row 3 is where its Halt stands: the error keeps the place of the
      // Halt, not that of the b.Click that waited on it.
      EXPECT_EQ(out.error.routine, 1);
    }
  }
  // A Halt is no failure of the event routine, so the hook that takes failing events hears nothing
  // of it.
  EXPECT_TRUE(errors.empty());
}

// Host classes as hosts build them: the derived class has no constructor of its own (so
// TFancyPen.Create runs TPen's and makes a TPen), and its member and the routines below take
// their objects and values for what they are declared as (a C++ cast, a table index).
void AddPens(script::Environment& env) {
  struct Pen : script::Object {
    using Object::Object;
    // The shade's position in TShade, so a new pen starts as shRed.
    std::int64_t shade = 0;
  };
  struct FancyPen final : Pen {
    using Pen::Pen;
    std::string label = "fancy";
  };
  // Static, because the routine below reads the table after AddPens has returned. It has three
  // entries and is indexed without a check, so the interpreter must refuse a value such as
  // TShade(9) before the call.
  static const char* const kShades[] = {"red", "green", "blue"};
  env.AddEnum("TShade", {"shRed", "shGreen", "shBlue"});
  env.AddSet("TShades", env.FindType("tshade"));
  env.AddFunction("function ShadeName(S: TShade): string",
                  [](script::NativeArgs& a) { a.Result().SetStr(kShades[a.Int(0)]); });
  env.AddFunction("function ShadeCount(S: TShades): Integer", [](script::NativeArgs& a) {
    // The set arrives as a 64-bit mask with one bit for each member, so [shRed, shBlue] counts 2.
    a.Result().SetInt(__builtin_popcountll(static_cast<std::uint64_t>(a.Int(0))));
  });
  script::HostClass& pen = env.AddClass("TPen", env.ObjectClass());
  const script::HostClass* penClass = &pen;
  // Objects are made with the class they belong to, so the constructor holds a pointer to it. That
  // class has to live as long as the environment can run scripts.
  env.AddMethod(pen, "constructor Create", [penClass](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<Pen>(penClass));
  });
  // The first function reads the property and the second writes it, taking the new value as
  // argument 0. It stores the number as it comes and relies on the interpreter for the range.
  env.AddProperty(
      pen, "property Shade: TShade",
      [](script::NativeArgs& a) { a.Result().SetInt(a.Self<Pen>().shade); },
      [](script::NativeArgs& a) { a.Self<Pen>().shade = a.Int(0); });
  script::HostClass& fancy = env.AddClass("TFancyPen", &pen);
  // Registered after TFancyPen, since the declaration names that class as a parameter type.
  env.AddMethod(pen, "function LabelOf(Other: TFancyPen): string", [](script::NativeArgs& a) {
    // The cast is not checked: a plain Pen has no label, and reading one would go past the object.
    // The interpreter has to compare the object's class with the declared one before it calls.
    a.Result().SetStr(static_cast<FancyPen&>(*a.Cell(0).Obj()).label);
  });
  // No write function is given. The read casts Self to FancyPen, so it too depends on the object
  // being a real one.
  env.AddProperty(
      fancy, "property Caption: string",
      [](script::NativeArgs& a) { a.Result().SetStr(a.Self<FancyPen>().label); }, nullptr);
}

TEST(HostInterface, HostRoutinesAndMembersGetOnlyObjectsAndValuesOfTheirDeclaredTypes) {
  script::Environment env;
  AddPens(env);
  struct Case {
    const char*
        statement;      // after "var p: TPen; f: TFancyPen; s: string;\nbegin p := TPen.Create;\n"
    const char* error;  // empty: runs
    int col;
  };
  // The first three cases run: Shade belongs to TPen, so it works through f although f holds a
  // TPen. In the others the column is that of the routine or member about to receive the bad
  // value, not of the cast: in the TShade(9) case column 6 is ShadeName. TShade(40) would fit in
  // the set's 64 bits, yet it is refused because TShade has three values.
  const Case cases[] = {
      {"s := ShadeName(shBlue) + IntToStr(ShadeCount([shRed, shBlue]));", "", 0},
      {"p.Shade := shGreen; s := ShadeName(p.Shade);", "", 0},
      {"f := TFancyPen.Create; f.Shade := shBlue; s := f.ClassName;", "", 0},
      {"s := ShadeName(TShade(9));", "Range check error: TShade(9)", 6},
      {"s := ShadeName(TShade(-1));", "Range check error: TShade(-1)", 6},
      {"s := ShadeName(TShade(1000000));", "Range check error: TShade(1000000)", 6},
      {"p.Shade := TShade(3);", "Range check error: TShade(3)", 3},
      {"s := IntToStr(ShadeCount([shRed, TShade(40)]));",
       "Range check error: TShades holds a value that is no TShade", 15},
      {"f := TFancyPen.Create; s := f.Caption;",
       "Invalid class typecast: TFancyPen.Caption called on a TPen", 31},
      {"s := p.LabelOf(TFancyPen.Create);",
       "Invalid class typecast: a TPen where a TFancyPen is expected", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const auto out =
        RunText(std::string("var p: TPen; f: TFancyPen; s: string;\nbegin p := TPen.Create;\n") +
                    c.statement + "\nend.",
                &env);
    // Wrong values and objects still compile; the checks under test are made when the script runs.
    ASSERT_TRUE(out.compiled) << out.messages.back();
    EXPECT_EQ(out.ran, *c.error == '\0');
    // A case that runs has an empty expected message, and the error must then be empty as well.
    EXPECT_EQ(out.error.message, c.error);
    if (*c.error) {
      EXPECT_EQ(out.error.pos.row, 3);
      EXPECT_EQ(out.error.pos.col, c.col);
    }
  }
}

// The statement number counts the routine's statements in the order they were compiled.
TEST(HostInterface, RuntimeErrorsNameTheFailingStatementsNumber) {
  script::Environment env;
  auto compiled = script::Compile(env,
                                  "procedure P(n: Integer);\n"
                                  "var i: Integer;\n"
                                  "begin\n"
                                  "  i := 1;\n"
                                  "  if n > 0 then\n"
                                  "    i := i div (n - n);\n"
                                  "end;\n"
                                  "begin P(0); P(1); end.");
  ASSERT_TRUE(compiled.program);
  script::Instance run(*compiled.program);
  script::RunError error;
  // P(0) skips the branch and passes. P(1) divides by n - n, which is zero only when the script
  // runs, so the failure comes from the second call.
  ASSERT_FALSE(run.RunMain(error));
  EXPECT_EQ(error.routine, 1);
  EXPECT_EQ(error.pos.row, 6);
  // In P, "i := 1" is statement 1, the "if" is 2 and the assignment under it is 3: a nested
  // statement gets a number of its own.
  EXPECT_EQ(compiled.program->StatementNumber(error.routine, error.pos), 3);
  // Numbers start again in each routine, and 0 stands for the main block. P(1) begins at column
  // 13, so column 14 shows that a position inside a statement finds it too.
  EXPECT_EQ(compiled.program->StatementNumber(0, script::Pos{8, 14}), 2);  // the main block's P(1)
  // A position ahead of the block's first statement gives 0.
  EXPECT_EQ(compiled.program->StatementNumber(0, script::Pos{1, 1}), 0);
}

// An in-memory file system: what the library's file routines and streams do with it.
class MemoryFiles final : public script::HostFiles {
 public:
  // Keyed by the exact text of the path: nothing is expanded and case counts, so "list.txt" and
  // "C:\work\list.txt" are two files.
  std::map<std::string, std::string> files;
  class Open final : public script::HostFile {
   public:
    // The stream works on the map's own string, so its writes show at once to whoever reads the
    // file. Adding other files leaves the reference valid, but deleting this one while its stream
    // is open would not.
    explicit Open(std::string& bytes) : bytes_(bytes) {}
    std::size_t Read(char* b, std::size_t n) override {
      // Cuts the request to what is left: from position 5 of a 13-byte file, asking for 100 reads
      // 8.
      n = std::min(n, bytes_.size() - std::min(pos_, bytes_.size()));
      bytes_.copy(b, n, pos_);
      pos_ += n;
      return n;
    }
    std::size_t Write(const char* b, std::size_t n) override {
      // The file grows before the replacement, so overwriting keeps its length and writing at the
      // end extends it: 3 bytes at position 10 of a ten-byte file make 13.
      if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
      bytes_.replace(pos_, n, b, n);
      pos_ += n;
      return n;
    }
    std::int64_t Seek(std::int64_t o, int origin) override {
      // Origin 0 counts from the start, 1 from the current position and anything else from the
      // end.
      pos_ = static_cast<std::size_t>((origin == 0 ? 0 : origin == 1 ? pos_ : bytes_.size()) + o);
      return static_cast<std::int64_t>(pos_);
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    bool SetSize(std::int64_t s) override {
      bytes_.resize(static_cast<std::size_t>(s));
      return true;
    }

   private:
    std::string& bytes_;
    std::size_t pos_ = 0;
  };
  bool FileExists(const std::string& p) override { return files.count(p) != 0; }
  bool DirectoryExists(const std::string&) override { return false; }
  bool ForceDirectories(const std::string&) override { return true; }
  bool DeleteFile(const std::string& p) override { return files.erase(p) != 0; }
  bool ReadAll(const std::string& p, std::string& bytes, std::string& reason) override {
    // Asked with count, because looking the path up with [] would create an empty file. On failure
    // the caller's bytes stay as they were.
    if (!files.count(p)) {
      reason = "The system cannot find the file specified";
      return false;
    }
    bytes = files[p];
    return true;
  }
  bool WriteAll(const std::string& p, std::string_view bytes, std::string&) override {
    files[p] = std::string(bytes);
    return true;
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    // An existing target is not overwritten, and renaming a file to its own name fails by the same
    // test.
    if (it == files.end() || files.count(to)) return false;
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
  }
  std::string CurrentDir() override { return "C:\\work"; }
  std::string ExpandFileName(const std::string& name) override { return "C:\\work\\" + name; }
  std::unique_ptr<script::HostFile> Open(const std::string& p, std::uint32_t mode,
                                         std::string& reason) override {
    // This mode creates the file or empties the one there; with others a missing file is an error,
    // reported through the reason and a null result.
    if (mode == 0xFF00) files[p].clear();
    if (!files.count(p)) {
      reason = "The system cannot find the file specified";
      return nullptr;
    }
    // The word "class" is needed: inside MemoryFiles the function Open hides the class of the same
    // name.
    return std::make_unique<class Open>(files[p]);
  }
};

TEST(HostInterface, StringListsAndStreamsGoThroughTheHostsFiles) {
  script::Environment env;
  auto files = std::make_shared<MemoryFiles>();
  env.files = files;
  const auto out = RunText(
      "var l: TStringList; f: TFileStream; m: TMemoryStream; s: string;\n"
      "begin\n"
      "  l := TStringList.Create; l.Add('b=2'); l.Add('a=1'); l.SaveToFile('list.txt');\n"
      "  f := TFileStream.Create('list.txt', fmOpenReadWrite); f.Seek(0, soFromEnd);\n"
      "  f.Write('c=3', 3); f.Position := 0; f.Read(s, 3); f.Free;\n"
      "  m := TMemoryStream.Create; m.LoadFromFile('list.txt'); m.Position := 5;\n"
      "  m.Read(s, 100); l.Clear; l.LoadFromFile('list.txt'); l.Sorted := True;\n"
      "  ShowMessage(s + '|' + l.CommaText + '|' + IntToStr(m.Size) + "
      "BoolToStr(FileExists('list.txt'), True));\n"
      "  DeleteFile('list.txt'); l.LoadFromFile('list.txt');\n"
      "end.",
      &env);
  // Saving writes "b=2" and "a=1" with a line end each, ten bytes, and the stream appends "c=3" to
  // make 13. From position 5 the memory stream reads "a=1", a line end and "c=3"; the sorted list
  // has three items, so a last line without a line end counts.
  EXPECT_EQ(out.shown, "a=1\r\nc=3|a=1,b=2,c=3|13True");
  EXPECT_FALSE(out.ran);
  // After the delete, loading fails with the library's own sentence followed by the reason the
  // host gave.
  EXPECT_EQ(out.error.message,
            "Cannot open file \"list.txt\". The system cannot find the file specified");
  // Run without an environment that has files, the same routine raises an error instead of
  // answering False.
  const auto without = RunText("begin ShowMessage(BoolToStr(FileExists('x'))); end.");
  EXPECT_EQ(without.error.message, "File access is not available");
}

// A system that answers from fixed tables: what the library's process routines pass on to it.
class FixedSystem final : public script::HostSystem {
 public:
  std::string ParamStr(std::int64_t index) override {
    if (index == 0) return "C:\\app.exe";
    // Arguments 1 to 3 exist and later ones are empty. No count is given here, yet the script's
    // ParamCount has to come out as 3.
    return index <= 3 ? "arg" + std::to_string(index) : "";
  }
  std::string EnvironmentVariable(const std::string& name) override {
    return name == "HOME" ? "C:\\home" : "";
  }
  std::string ErrorMessage(std::int64_t code) override { return "error " + std::to_string(code); }
  // ANSI here is Latin-1.
  std::string AnsiToUtf8(const std::string& text) override {
    std::string out;
    for (unsigned char c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        // A byte from 0x80 up becomes two: 0xE9 gives 0xC3 from its top two bits and 0xA9 from its
        // low six.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  std::string Utf8ToAnsi(const std::string& text) override {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // The way back: 0xC3 0xA9 gives 0xE9. Two bits of the lead byte are kept, which covers the
      // characters Latin-1 has. A lead byte at the very end has no partner and is copied as it is.
      if (c >= 0xC0 && i + 1 < text.size()) {
        out +=
            static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  // An order of its own (the reverse of the bytes'), so that its use shows.
  int CompareText(const std::string& a, const std::string& b) override { return b.compare(a); }
};

TEST(HostInterface, ProcessAndFileRoutinesGoThroughTheHost) {
  script::Environment env;
  auto files = std::make_shared<MemoryFiles>();
  files->files["a.txt"] = "x";
  env.files = files;
  env.system = std::make_shared<FixedSystem>();
  const auto out = RunText(
      "begin\n"
      "  ShowMessage(BoolToStr(RenameFile('a.txt', 'b.txt'), True) +\n"
      "    BoolToStr(FileExists('b.txt'), True) + BoolToStr(RenameFile('a.txt', 'c.txt'), True) +\n"
      "    ' ' + GetCurrentDir + ' ' + ExpandFileName('x.txt'));\n"
      "  ShowMessage(ParamStr(0) + ' ' + ParamStr(2) + IntToStr(ParamCount) + ' ' +\n"
      "    GetEnvironmentVariable('HOME') + '[' +\n"
      "    GetEnvironmentVariable('NONE') + '] ' + SysErrorMessage(5));\n"
      "  ShowMessage(UTF8Encode('caf'#$E9) + ' ' + Utf8ToAnsi('caf'#$C3#$A9) + ' ' +\n"
      "    IntToStr(AnsiCompareText('a', 'b')) + BoolToStr(AnsiSameText('a', 'a'), True));\n"
      "end.",
      &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  // The second rename fails because the first has moved a.txt away. "arg23" is the second argument
  // followed by the count 3, and "[]" is the variable that is not set. AnsiCompareText gives 1 for
  // "a" and "b", which shows that the host's reversed order was used.
  EXPECT_EQ(out.shown,
            "TrueTrueFalse C:\\work C:\\work\\x.txt|C:\\app.exe arg23 C:\\home[] error 5|"
            "caf\xC3\xA9 caf\xE9 1True");
  // Without the host's system its routines say so; AnsiCompareText orders as CompareText does.
  script::Environment bare;
  // Reading a parameter needs the host, so it fails here, while the comparison below has an order
  // of its own to fall back on.
  EXPECT_EQ(RunText("begin ShowMessage(ParamStr(1)); end.", &bare).error.message,
            "System access is not available");
  EXPECT_EQ(RunText("begin ShowMessage(IntToStr(AnsiCompareText('a', 'b'))); end.", &bare).shown,
            "-1");
}

// ParamStr's reading of a command line, as the library has always read it.
TEST(HostInterface, ParamStrReadsTheCommandLineAsTheLibraryDoes) {
  struct Case {
    const char* line;
    std::int64_t index;
    const char* param;
  };
  // Quotes group blanks and are dropped, also inside a word, so d""e is "de". Tabs separate as
  // blanks do, and an unclosed quote runs to the end of the line. An argument of two quotes alone
  // is skipped, so "y" is number 1. An index below zero or past the last argument gives an empty
  // text.
  const Case cases[] = {
      {"C:\\app.exe a \"b c\" d\"\"e", 0, "C:\\app.exe"},
      {"C:\\app.exe a \"b c\" d\"\"e", 2, "b c"},
      {"C:\\app.exe a \"b c\" d\"\"e", 3, "de"},
      {"C:\\app.exe a \"b c\" d\"\"e", 4, ""},
      {"\"C:\\Program Files\\x.exe\" -k", 0, "C:\\Program Files\\x.exe"},
      {"\"C:\\Program Files\\x.exe\" -k", 1, "-k"},
      {"x.exe  \"\"  y", 1, "y"},
      {"x.exe\ta\tb", 2, "b"},
      {"x.exe \"open", 1, "open"},
      {"x.exe a", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(script::CommandLineParam(c.line, c.index), c.param) << c.index;
  }
}

// An object made by a `with` expression is the statement's own: it goes when the statement ends.
TEST(HostInterface, AnObjectMadeByAWithExpressionGoesWhenTheStatementEnds) {
  script::Environment env;
  // Shared by the probes and the Alive routine, so it can still be read when the last probe is
  // gone.
  auto alive = std::make_shared<int>(0);
  struct Probe final : script::Object {
    Probe(const script::HostClass* cls, std::shared_ptr<int> count)
        : Object(cls), alive(std::move(count)) {
      // Raised here and lowered in the destructor, so the count is the number of probes that exist
      // at that moment.
      ++*alive;
    }
    ~Probe() override { --*alive; }
    std::shared_ptr<int> alive;
  };
  script::HostClass& probe = env.AddClass("TProbe", env.ObjectClass());
  const script::HostClass* probeClass = &probe;
  env.AddMethod(probe, "constructor Create", [probeClass, alive](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<Probe>(probeClass, alive));
  });
  env.AddFunction("function Alive: Integer",
                  [alive](script::NativeArgs& a) { a.Result().SetInt(*alive); });
  const auto out = RunText(
      "begin with TProbe.Create do ShowMessage(IntToStr(Alive) + ClassName);\n"
      "  ShowMessage(IntToStr(Alive)); end.",
      &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  // Inside the statement one probe exists and ClassName is taken from it. The second message comes
  // after the statement and shows 0: the object was freed at once, without a Free and before the
  // script ended.
  EXPECT_EQ(out.shown, "1TProbe|0");
}

TEST(HostInterface, DataAccessTypesCompileAndTheirOperationsSayThereIsNoEngine) {
  script::Environment env;
  // Has to come before the script is compiled, since "uses DB" and the data types depend on it.
  script::RegisterDbUnit(env);
  const auto out = RunText(
      "uses DB;\nvar d: TDataSet; s: TDataSource;\n"
      "begin d := TDataSet.Create(nil); s := TDataSource.Create(nil); s.DataSet := d;\n"
      "  if not d.Active then ShowMessage('closed');\n  d.Open; end.",
      &env);
  // Making the data set, linking the source to it and reading Active all work without an engine;
  // Active is simply False. The error comes from Open alone, on row 5.
  EXPECT_EQ(out.shown, "closed");
  EXPECT_EQ(out.error.message, "TDataSet.Open: no database engine is available");
  EXPECT_EQ(out.error.pos.row, 5);
}

}  // namespace
