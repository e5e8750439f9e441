#pragma once
// Calls a routine of an outside module whose arguments are given as machine words, first
// argument first (a 64-bit integer takes two words on i686, low word first). On i686 the words are
// pushed from the last to the first, as stdcall and cdecl both pass them, and after the call the
// stack pointer comes back from the thunk's own frame: the routine may pop its arguments (stdcall)
// or leave them (cdecl), or take more or fewer words than the script declared, and the caller's
// stack stays sound. On x86_64 there is one convention: the first four words go in RCX, RDX, R8
// and R9 (and in XMM0-XMM3, for floating-point parameters), the rest on the stack above the
// 32-byte shadow space, the stack aligned to 16 bytes at the call. Any thread.
#include <cstddef>
#include <cstdint>

namespace win {

// The most words one call passes.
constexpr std::size_t kMaxCallWords = 32;

// Answers the routine's EDX:EAX (i686) or RAX (x86_64). `words` holds at least four words (the
// unused ones zero) and at most kMaxCallWords; `count` says how many the routine takes. A Double
// argument is its 8 bytes: two words (low first) on i686, one on x86_64.
std::uint64_t CallWords(const void* routine, const std::uintptr_t* words, std::size_t count);
// The same call for a routine that answers a Double: its ST(0) (i686) or XMM0 (x86_64).
double CallWordsReal(const void* routine, const std::uintptr_t* words, std::size_t count);

}  // namespace win
