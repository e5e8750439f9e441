// The outside-library plug-in: routines a script declares with
//   function Name(...): T; external 'Name@library.dll stdcall';   (or cdecl)
// are bound at their first call (the library loaded, the routine looked up) and called with
// their arguments as machine words: ordinals as numbers, Doubles as their 8 bytes, Singles as
// their 4, Currency values as the 64-bit integer of ten-thousandths, texts as the address of their
// characters (a string variable's own, so that a routine that fills a buffer fills the variable),
// var parameters as the address of 8 bytes that are written back afterwards.
// Every call runs inside the structured-exception guard: a fault in the routine ends the script
// with a run-time error at the call, and the process lives on. The libraries stay loaded while the
// manager exists. Main thread only.
#include <windows.h>

#include <cstring>
#include <map>

#include "Win/Ansi.h"
#include "Win/CallThunk.h"
#include "Win/GuardedCall.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"
#include "script/Convert.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// One call in the guard: the routine, its words and what it answered (in `real` for a routine
// that answers a Double).
struct CallPacket {
  const void* routine;
  const std::uintptr_t* words;
  std::size_t count;
  bool answersReal;
  std::uint64_t result;
  double real;
};

void CallPacketed(void* arg) {
  auto* p = static_cast<CallPacket*>(arg);
  if (p->answersReal) {
    p->real = win::CallWordsReal(p->routine, p->words, p->count);
  } else {
    p->result = win::CallWords(p->routine, p->words, p->count);
  }
}

// 8 bytes as the call passes them: two words on i686 (low first), one on x86_64.
void Push64(std::vector<std::uintptr_t>& words, std::uint64_t bits) {
  words.push_back(static_cast<std::uintptr_t>(bits));
  if (sizeof(void*) == 4) words.push_back(static_cast<std::uintptr_t>(bits >> 32));
}

std::uint64_t RealBits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

double RealOf(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float SingleOf(std::uint64_t bits) {
  const auto low = static_cast<std::uint32_t>(bits);
  float f;
  std::memcpy(&f, &low, sizeof f);
  return f;
}

// A real of the script in the bits of its type's width (the rest zero).
std::uint64_t RealArgument(const script::Type* t, double d) {
  if (t == &script::Builtins().currency) {
    return static_cast<std::uint64_t>(script::RoundReal(d * 10000));
  }
  if (t->bytes == 4) {
    const auto f = static_cast<float>(d);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }
  return RealBits(d);
}

// What a routine left in a real of its type's width.
double RealResult(const script::Type* t, std::uint64_t bits) {
  if (t == &script::Builtins().currency)
    return static_cast<double>(static_cast<std::int64_t>(bits)) / 10000;
  if (t->bytes == 4) return SingleOf(bits);
  return RealOf(bits);
}

// The text at an address the routine answered (PChar): read in the guard, a bad address is a
// fault like any other.
struct TextPacket {
  const char* at;
  std::string* text;
};

void CopyText(void* arg) {
  auto* p = static_cast<TextPacket*>(arg);
  std::size_t n = 0;
  while (p->at[n] && n < script::kMaxStringBytes) ++n;
  p->text->assign(p->at, n);
}

// The bits of a value of `t` (its width in memory).
std::uint64_t Bits(const script::Type* t, std::uint64_t raw) {
  return t->bytes >= 8 ? raw : raw & ((std::uint64_t{1} << (8 * t->bytes)) - 1);
}

void Store(const script::Type* t, std::uint64_t raw, script::Value& cell) {
  if (t->kind == script::Kind::Real) {
    cell.SetReal(RealResult(t, raw));
  } else if (t->kind == script::Kind::Boolean) {
    cell.SetBool(Bits(t, raw) != 0);
  } else {
    cell.SetInt(script::Normalize(t->kind, static_cast<std::int64_t>(raw)));
  }
}

// A bound routine: what the script declared and where the library has it.
struct BoundRoutine {
  script::ExternalDecl decl;
  const void* address;

  void Call(script::NativeArgs& a) const {
    std::vector<std::uintptr_t> words;
    std::vector<std::uint64_t> out(decl.sig.params.size());  // var parameters' words
    for (std::size_t i = 0; i < decl.sig.params.size(); ++i) {
      const script::Param& p = decl.sig.params[i];
      script::Value& cell = a.Cell(i);
      const bool real = p.type->kind == script::Kind::Real;
      if (p.ByRef()) {
        out[i] = real ? RealArgument(p.type, cell.d) : static_cast<std::uint64_t>(cell.i);
        words.push_back(reinterpret_cast<std::uintptr_t>(&out[i]));
      } else if (p.type->kind == script::Kind::String) {
        words.push_back(reinterpret_cast<std::uintptr_t>(cell.s.c_str()));
      } else if (p.type->bytes == 8) {  // Int64, Double, Currency
        Push64(words, real ? RealArgument(p.type, cell.d) : static_cast<std::uint64_t>(cell.i));
      } else if (real) {  // Single: one word
        words.push_back(static_cast<std::uintptr_t>(RealArgument(p.type, cell.d)));
      } else {
        words.push_back(static_cast<std::uintptr_t>(cell.i));
      }
    }
    const std::size_t count = words.size();
    if (count > win::kMaxCallWords) {
      throw script::Error("Too many arguments for outside routine '" + decl.routine + "'");
    }
    words.resize(std::max<std::size_t>(count, 4), 0);
    const script::Type* result = decl.sig.result;
    CallPacket packet{address, words.data(), count, result && result->kind == script::Kind::Real, 0,
                      0};
    win::StructuredFault fault;
    if (!win::CallGuarded(&CallPacketed, &packet, fault)) {
      throw script::Error(win::DescribeFault(fault, Where()));
    }
    for (std::size_t i = 0; i < decl.sig.params.size(); ++i) {
      const script::Param& p = decl.sig.params[i];
      if (p.ByRef()) Store(p.type, out[i], a.Cell(i));
    }
    if (!result) return;
    if (packet.answersReal) {
      // A Single comes in ST(0) as its value (i686), or in the low half of XMM0 (x86_64).
      a.Result().SetReal(result->bytes == 4 && sizeof(void*) == 8 ? SingleOf(RealBits(packet.real))
                                                                  : packet.real);
      return;
    }
    if (result->kind == script::Kind::String) {
      std::string text;
      TextPacket copy{reinterpret_cast<const char*>(static_cast<std::uintptr_t>(packet.result)),
                      &text};
      if (copy.at && !win::CallGuarded(&CopyText, &copy, fault)) {
        throw script::Error(win::DescribeFault(fault, "the text answered by " + Where()));
      }
      a.Result().SetStr(std::move(text));
      return;
    }
    Store(result, packet.result, a.Result());
  }

  std::string Where() const {
    return "outside routine '" + decl.function + "' (" + decl.library + ")";
  }
};

class DllPlugin final : public script::ImportPlugin {
 public:
  std::string ClassName() const override { return "TPSDllPlugin"; }
  void CompileImport(script::Environment& env) override {
    env.externalBinder = [this](const script::ExternalDecl& decl) -> script::NativeFn {
      auto routine = std::make_shared<BoundRoutine>(BoundRoutine{decl, Find(decl)});
      return [routine](script::NativeArgs& a) { routine->Call(a); };
    };
  }

 private:
  const void* Find(const script::ExternalDecl& decl) {
    HMODULE module = Load(decl);
    const FARPROC address = ::GetProcAddress(module, decl.function.c_str());
    if (!address) {
      throw script::Error("Cannot find '" + decl.function + "' in '" + decl.library + "'");
    }
    return reinterpret_cast<const void*>(address);
  }

  HMODULE Load(const script::ExternalDecl& decl) {
    const std::string& key = decl.library;  // the system finds one module under any spelling
    auto found = modules_.find(key);
    if (found != modules_.end()) return found->second.get();
    // A path's own folder first with `loadwithalteredsearchpath`, as the system does for it.
    const DWORD flags = decl.alteredSearchPath ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    win::UniqueModule module(
        ::LoadLibraryExW(win::AnsiToWide(decl.library).c_str(), nullptr, flags));
    if (!module) {
      throw script::Error("Cannot load library '" + decl.library +
                          "': " + win::WideToAnsi(win::SystemMessage(::GetLastError())));
    }
    HMODULE handle = module.get();
    modules_.emplace(key, std::move(module));
    return handle;
  }

  std::map<std::string, win::UniqueModule> modules_;
};

}  // namespace

std::unique_ptr<script::ImportPlugin> MakeDllPlugin() { return std::make_unique<DllPlugin>(); }

}  // namespace scripthost
