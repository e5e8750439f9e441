#pragma once
// The calling contract of the maker's outside update library "ZQSqsj.dll" (and of its test
// double). Every entry point is stdcall, looked up by name, and answers an integer, 0 meaning
// success. Texts are zero-terminated ANSI. A parameter buffer is passed as the address of a
// pointer to a caller-owned buffer of kParamBufferBytes holding the caller's text; the library
// may write its answer into that buffer (zero-terminated within it).
#include <cstddef>

namespace binders::zqsqsj {

inline constexpr std::size_t kParamBufferBytes = 102400;

using InitializeAuthorizeFn = int(__stdcall*)(char** params);
using FinalizaAuthorizeFn = int(__stdcall*)();
using RegBackgroundUpdateFn = int(__stdcall*)(const char* runningPath, const char* entryNames,
                                              const char* libraryPath, char** params);
using UpgradeOnlineFn = int(__stdcall*)(const char* product, const char* productList,
                                        const char* entryNames, char** params);
// Each text in a buffer of its own length plus one.
using DecryptFBFileFn = int(__stdcall*)(char* sourceFile, char* destinationFile);
using EstablishedFn = int(__stdcall*)(char** params);
using QovUpgradeFn = int(__stdcall*)(const char* product, const char* productList, char** params);
// `updateList` is a second parameter buffer, empty on entry, for the list of updates.
using CheckUpdateInfoFn = int(__stdcall*)(const char* product, const char* productList,
                                          char** params, char** updateList);

}  // namespace binders::zqsqsj
