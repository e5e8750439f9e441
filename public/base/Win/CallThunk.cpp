/*
 * Calls a routine whose argument count is known only at run time, through assembly chosen for the
 * target processor. Both C++ wrappers enter the same instructions, and only the declared return
 * type decides which register is read as the answer.
 */
#include "Win/CallThunk.h"

// One thunk under two names: it leaves the routine's answer where the routine put it, so a caller
// that takes it for a Double reads the floating-point register the routine answered in.
extern "C" std::uint64_t CorvaneCallWords(const void* routine, const std::uintptr_t* words,
                                          std::size_t count);
extern "C" double CorvaneCallWordsReal(const void* routine, const std::uintptr_t* words,
                                       std::size_t count);

#if defined(__x86_64__)

// The area holds at least four words, rounded up to 16 bytes: a count of 5 gives 5*8+15 = 55,
// masked to 48. Copying starts at index 4, which lands at 32(%rsp). The first four words are
// loaded whatever the count, so they must be readable.
asm(R"(
    .text
    .globl CorvaneCallWords
    .globl CorvaneCallWordsReal
    .def CorvaneCallWords; .scl 2; .type 32; .endef
    .def CorvaneCallWordsReal; .scl 2; .type 32; .endef
    .seh_proc CorvaneCallWords
CorvaneCallWords:
CorvaneCallWordsReal:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    movq %rcx, %r10
    movq %rdx, %r11
    movq %r8, %rax
    cmpq $4, %rax
    jae 1f
    movq $4, %rax
1:
    leaq 15(,%rax,8), %rax
    andq $-16, %rax
    subq %rax, %rsp
    movq $4, %rcx
2:
    cmpq %r8, %rcx
    jae 3f
    movq (%r11,%rcx,8), %rax
    movq %rax, (%rsp,%rcx,8)
    incq %rcx
    jmp 2b
3:
    movq (%r11), %rcx
    movq 8(%r11), %rdx
    movq 16(%r11), %r8
    movq 24(%r11), %r9
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
    callq *%r10
    leaq 0(%rbp), %rsp
    popq %rbp
    ret
    .seh_endproc
)");

#elif defined(__i386__)

// For a count of 3 it pushes words 2, 1, 0, leaving word 0 at the lowest address. %esi is saved at
// -4(%ebp), where %esp must return before the pops.
asm(R"(
    .text
    .globl _CorvaneCallWords
    .globl _CorvaneCallWordsReal
_CorvaneCallWords:
_CorvaneCallWordsReal:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
1:
    testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:
    call *8(%ebp)
    leal -4(%ebp), %esp
    popl %esi
    popl %ebp
    ret
)");

#else
#error "CallWords is written for i686 and x86_64"
#endif

namespace win {

std::uint64_t CallWords(const void* routine, const std::uintptr_t* words, std::size_t count) {
  return CorvaneCallWords(routine, words, count);
}

// On i686 a Double answer fetched through CallWords instead would stay on the x87 stack.
double CallWordsReal(const void* routine, const std::uintptr_t* words, std::size_t count) {
  return CorvaneCallWordsReal(routine, words, count);
}

}  // namespace win
