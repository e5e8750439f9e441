// A library of outside routines for the script host's tests: integers, Booleans, Doubles,
// Singles, Currency values, texts and var parameters in both calling conventions, more arguments
// than registers hold, 64-bit integers, a text answered by address, and a routine that faults.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {

int __stdcall AddInts(int a, int b) { return a + b; }
int __cdecl SubInts(int a, int b) { return a - b; }
// The sum weighted by position, so that an argument in the wrong place shows.
int __stdcall Weighted8(int a, int b, int c, int d, int e, int f, int g, int h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}
std::int64_t __stdcall Shift64(std::int64_t v, int by) { return v << by; }

// A Windows BOOL (any value but 0 is true) and a one-byte Boolean whose other bits are garbage.
BOOL __stdcall IsPositive(int v) { return v > 0 ? 42 : FALSE; }
std::uint32_t __stdcall IsEvenByte(int v) { return 0xABCD00u | (v % 2 == 0 ? 1u : 0u); }

int __stdcall TextLength(const char* s) { return s ? static_cast<int>(std::strlen(s)) : -1; }
// Writes "Hello, <name>!" into the caller's buffer of `size` bytes, cut to it; the length needed.
int __stdcall Greet(const char* name, char* out, int size) {
  char text[256];
  const int n = wsprintfA(text, "Hello, %s!", name);
  if (out && size > 0) lstrcpynA(out, text, size);
  return n;
}
const char* __stdcall Version() { return "scripttest 1.0"; }

void __stdcall Twice(int* v) { *v *= 2; }
void __cdecl Swap(int* a, int* b) {
  const int t = *a;
  *a = *b;
  *b = t;
}
void __stdcall Negate(BOOL* b) { *b = !*b; }

// Doubles between integers in both conventions (each argument weighted by its place, more of them
// than registers hold), a Double answered, a var Double.
double __stdcall MixReals(int a, double b, int c, double d, double e, int f) {
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f;
}
double __cdecl ScaleReal(double v, int by) { return v * by; }
void __stdcall HalveReal(double* v) { *v /= 2; }

// Singles between integers (more of them than registers hold), a Single answered in both
// conventions, a var Single; Currency values as the 64-bit integers of ten-thousandths they are.
float __stdcall MixSingles(int a, float b, int c, float d, float e) {
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e;
}
float __cdecl SquareRootSingle(float v) { return v >= 0 ? std::sqrt(v) : -1; }
void __stdcall HalveSingle(float* v) { *v /= 2; }
int __stdcall AddCurrency(std::int64_t amount, std::int64_t* total) {
  *total += amount;
  return static_cast<int>(*total / 10000);
}

// Writes through the pointer it gets: nil faults.
int __stdcall Crash(int* p) {
  *p = 1;
  return 0;
}

}  // extern "C"
