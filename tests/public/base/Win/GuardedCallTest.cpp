// Calls into outside code: the structured-exception guard around a call and the call thunk that
// passes machine words in the process's convention.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Win/BoundaryGuard.h"

#include "Win/CallThunk.h"
#include "Win/GuardedCall.h"

namespace {

void WriteThroughNull(void*) {
  volatile int* nowhere = nullptr;
  *nowhere = 7;
}

void DivideByZero(void* arg) {
  volatile int zero = *static_cast<int*>(arg);
  *static_cast<int*>(arg) = 10 / zero;
}

// Code that raises and handles its own exception: IsBadReadPtr reads the address under its own
// handler; OutputDebugString raises an exception its raiser handles.
void HandlesItsOwn(void* arg) {
  ::OutputDebugStringA("guarded");
  *static_cast<BOOL*>(arg) = ::IsBadReadPtr(nullptr, 4);
}

void Nested(void* arg) {
  auto* inner = static_cast<win::StructuredFault*>(arg);
  if (win::CallGuarded(&WriteThroughNull, nullptr, *inner)) inner->code = 0;
}

TEST(GuardedCall, AFaultEndsTheCallAndTheProcessGoesOn) {
  for (int i = 0; i < 3; ++i) {  // the handler chain stays whole from one fault to the next
    win::StructuredFault fault;
    EXPECT_FALSE(win::CallGuarded(&WriteThroughNull, nullptr, fault));
    EXPECT_EQ(fault.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(fault.write);
    EXPECT_EQ(fault.target, 0u);
    EXPECT_EQ(win::DescribeFault(fault, "P"),
              "Access violation in P: write of address " + std::string(sizeof(void*) * 2, '0'));
  }
  int zero = 0;
  win::StructuredFault fault;
  EXPECT_FALSE(win::CallGuarded(&DivideByZero, &zero, fault));
  EXPECT_EQ(win::DescribeFault(fault, "Q"), "Division by zero in Q");
  // C++ exceptions still work after the faults.
  EXPECT_THROW(throw std::runtime_error("after"), std::runtime_error);
}

TEST(GuardedCall, ExceptionsTheCalledCodeHandlesStayThere) {
  BOOL bad = FALSE;
  win::StructuredFault fault;
  EXPECT_TRUE(win::CallGuarded(&HandlesItsOwn, &bad, fault));
  EXPECT_TRUE(bad);
  win::StructuredFault inner;
  EXPECT_TRUE(win::CallGuarded(&Nested, &inner, fault));  // the inner guard took the fault
  EXPECT_EQ(inner.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

std::vector<std::string> gLogged;
void CollectLine(const std::string& line) { gLogged.push_back(line); }

// An outside call answers its result; a fault or an exception inside it is logged once and comes
// back as the call's error, and the next call works.
TEST(GuardedCall, AnOutsideCallsFailureIsLoggedAndRaisedAtTheCall) {
  gLogged.clear();
  win::SetBoundaryLogSink(&CollectLine);
  EXPECT_EQ(win::CallOutside("Module.Add", [] { return 40 + 2; }), 42);
  try {
    win::CallOutside("Module.Write", [] { WriteThroughNull(nullptr); });
    ADD_FAILURE() << "the fault passed unnoticed";
  } catch (const win::OutsideCallError& e) {
    EXPECT_EQ(std::string(e.what()), "Access violation in Module.Write: write of address " +
                                         std::string(sizeof(void*) * 2, '0'));
  }
  EXPECT_EQ(win::CallOutsideOr("Module.Throw", -1,
                               []() -> int { throw std::runtime_error("bad state"); }),
            -1);
  EXPECT_TRUE(win::CallOutsideVoid("Module.Fine", [] {}));
  win::SetBoundaryLogSink(nullptr);
  EXPECT_EQ(gLogged,
            (std::vector<std::string>{"Access violation in Module.Write: write of address " +
                                          std::string(sizeof(void*) * 2, '0'),
                                      "Module.Throw: bad state"}));
}

// Routines of both conventions (one and the same on x86_64): integers, Booleans, texts and var
// parameters as words, more words than registers hold.
int __stdcall Sum9(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i;
}
int __cdecl Difference(int a, int b) { return a - b; }
BOOL __stdcall BothTrue(BOOL a, BOOL b) { return a && b; }
int __stdcall CountAndUpper(char* text, int* length) {
  *length = static_cast<int>(std::strlen(text));
  for (char* c = text; *c; ++c) *c = static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
  return *length * 10;
}
long long __stdcall Wide(long long a, int by) { return a << by; }

std::uintptr_t Word(std::intptr_t v) { return static_cast<std::uintptr_t>(v); }

TEST(CallThunk, PassesIntegersBooleansTextsAndVarParameters) {
  const std::uintptr_t nine[] = {1, 1, 1, 1, 1, 1, 1, 1, Word(-1)};
  EXPECT_EQ(static_cast<int>(win::CallWords(reinterpret_cast<const void*>(&Sum9), nine, 9)),
            36 - 9);
  const std::uintptr_t two[] = {Word(40), Word(2), 0, 0};
  EXPECT_EQ(static_cast<int>(win::CallWords(reinterpret_cast<const void*>(&Difference), two, 2)),
            38);
  const std::uintptr_t truths[] = {1, 0, 0, 0};
  EXPECT_EQ(static_cast<BOOL>(win::CallWords(reinterpret_cast<const void*>(&BothTrue), truths, 2)),
            FALSE);
  char text[] = "abc";
  int length = 0;
  const std::uintptr_t refs[] = {reinterpret_cast<std::uintptr_t>(text),
                                 reinterpret_cast<std::uintptr_t>(&length), 0, 0};
  EXPECT_EQ(
      static_cast<int>(win::CallWords(reinterpret_cast<const void*>(&CountAndUpper), refs, 2)), 30);
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(text, "ABC");
  const long long big = 5;
  std::uintptr_t wide[4] = {};
  std::size_t n = 0;
  if (sizeof(void*) == 4) {  // a 64-bit integer is two words on i686, low first
    wide[n++] = static_cast<std::uintptr_t>(big);
    wide[n++] = static_cast<std::uintptr_t>(static_cast<unsigned long long>(big) >> 32);
  } else {
    wide[n++] = static_cast<std::uintptr_t>(big);
  }
  wide[n++] = 33;
  EXPECT_EQ(static_cast<long long>(win::CallWords(reinterpret_cast<const void*>(&Wide), wide, n)),
            5LL << 33);
}

}  // namespace
