#include "Win/GuardedCall.h"

#include <malloc.h>

#include <cstdio>
#include <exception>

#include "Win/BoundaryGuard.h"

extern "C" {
// The assembly below: the guarded frame and the place a caught fault continues at.
int CorvaneCallGuarded(void (*fn)(void*), void* arg, win::StructuredFault* fault);
void CorvaneGuardRecover();

// Records the fault; 0 for an exception that is no fault (an informational one, such as the one
// behind OutputDebugString, which its raiser handles itself).
int CorvaneGuardCatch(const EXCEPTION_RECORD* record, win::StructuredFault* fault) {
  if ((record->ExceptionCode & 0xC0000000u) == 0x40000000u) return 0;
  fault->code = record->ExceptionCode;
  fault->address = record->ExceptionAddress;
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    fault->write = record->ExceptionInformation[0] == 1;
    fault->target = record->ExceptionInformation[1];
  }
  return 1;
}
}

#if defined(__x86_64__)

// The language handler of CorvaneCallGuarded's unwind data. The frame's establisher is the stack
// pointer after its prologue; the fault record's address lies 32 bytes above it (past the
// callee's shadow space). A caught fault unwinds the outside frames and continues at
// CorvaneGuardRecover with that frame.
extern "C" EXCEPTION_DISPOSITION CorvaneGuardHandler(EXCEPTION_RECORD* record, void* frame,
                                                     CONTEXT*, DISPATCHER_CONTEXT* dispatch) {
  constexpr DWORD kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
  if (record->ExceptionFlags & kUnwinding) return ExceptionContinueSearch;
  auto* fault = *reinterpret_cast<win::StructuredFault**>(static_cast<char*>(frame) + 32);
  if (!CorvaneGuardCatch(record, fault)) return ExceptionContinueSearch;
  ::RtlUnwindEx(frame, reinterpret_cast<void*>(&CorvaneGuardRecover), record, nullptr,
                dispatch->ContextRecord, dispatch->HistoryTable);
  return ExceptionContinueSearch;  // not reached: the unwind continues at the target
}

asm(R"(
    .text
    .globl CorvaneCallGuarded
    .def CorvaneCallGuarded; .scl 2; .type 32; .endef
    .seh_proc CorvaneCallGuarded
    .seh_handler CorvaneGuardHandler, @except
CorvaneCallGuarded:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    movl $1, %eax
.LCorvaneGuardDone:
    addq $40, %rsp
    ret
    .globl CorvaneGuardRecover
CorvaneGuardRecover:
    cld
    xorl %eax, %eax
    jmp .LCorvaneGuardDone
    .seh_endproc
)");

#elif defined(__i386__)

// The frame's registration record, from its address: the next record, the handler, the frame
// pointer to come back with, the fault record. The handler (cdecl, as the system calls it)
// records a fault, unwinds the records above its own with RtlUnwind and jumps back into the
// frame; it never returns to the dispatcher, whose records it has just unwound.
asm(R"(
    .text
    .globl _CorvaneCallGuarded
_CorvaneCallGuarded:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl 16(%ebp)
    pushl %ebp
    pushl $_CorvaneGuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 12(%ebp)
    call *8(%ebp)
    movl $1, %eax
L_CorvaneGuardDone:
    movl -28(%ebp), %ecx
    movl %ecx, %fs:0
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl _CorvaneGuardRecover
_CorvaneGuardRecover:
    cld
    xorl %eax, %eax
    jmp L_CorvaneGuardDone

_CorvaneGuardHandler:
    movl 4(%esp), %eax
    testl $6, 4(%eax)
    jnz 1f
    movl 8(%esp), %ecx
    pushl 12(%ecx)
    pushl %eax
    call _CorvaneGuardCatch
    addl $8, %esp
    testl %eax, %eax
    jz 1f
    movl 4(%esp), %eax
    movl 8(%esp), %ecx
    pushl $0
    pushl %eax
    pushl $0
    pushl %ecx
    call _RtlUnwind@16
    movl 8(%esp), %ecx
    movl %ecx, %esp
    movl 8(%ecx), %ebp
    jmp _CorvaneGuardRecover
1:
    movl $1, %eax
    ret
)");

#else
#error "CallGuarded is written for i686 and x86_64"
#endif

namespace win {

bool CallGuarded(void (*fn)(void*), void* arg, StructuredFault& fault) {
  fault = StructuredFault{};
  if (CorvaneCallGuarded(fn, arg, &fault) != 0) return true;
  // The overflow used the stack's guard page: a new one, so that the next overflow is caught too.
  if (fault.code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
  return false;
}

std::string DescribeFault(const StructuredFault& fault, const std::string& where) {
  char text[96];
  switch (fault.code) {
    case EXCEPTION_ACCESS_VIOLATION:
      std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                    static_cast<unsigned long long>(fault.target));
      return "Access violation in " + where + ": " + (fault.write ? "write" : "read") +
             " of address " + text;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "Division by zero in " + where;
    case EXCEPTION_STACK_OVERFLOW: return "Stack overflow in " + where;
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "Illegal instruction in " + where;
    case EXCEPTION_PRIV_INSTRUCTION: return "Privileged instruction in " + where;
    default:
      std::snprintf(text, sizeof text, "External exception %08lX in ",
                    static_cast<unsigned long>(fault.code));
      return text + where;
  }
}

namespace detail {
namespace {

// The guarded frame of an outside call: a C++ exception that leaves the call is caught here, on
// this side of the guard, and only its text is kept. No object with a destructor lives on it.
struct OutsideFrame {
  void (*run)(void*);
  void* context;
  bool thrown;
  std::string what;
};

void RunOutsideFrame(void* p) {
  auto* frame = static_cast<OutsideFrame*>(p);
  try {
    frame->run(frame->context);
  } catch (const std::exception& e) {
    frame->thrown = true;
    frame->what = e.what();
  } catch (...) {
    frame->thrown = true;
    frame->what = "unknown exception";
  }
}

}  // namespace

void RunOutside(const char* where, void (*run)(void*), void* context) {
  OutsideFrame frame{run, context, false, {}};
  StructuredFault fault;
  std::string failure;
  if (!CallGuarded(&RunOutsideFrame, &frame, fault)) {
    failure = DescribeFault(fault, where);
  } else if (frame.thrown) {
    failure = std::string(where) + ": " + frame.what;
  } else {
    return;
  }
  ReportBoundaryLine(failure);
  throw OutsideCallError(failure);
}

}  // namespace detail

}  // namespace win
