#pragma once
// Whole-file writes that never leave a truncated file. Writing a file in place (CREATE_ALWAYS,
// then the bytes) leaves it empty or cut short when the process ends between the two: a crash,
// the client's own TerminateProcess at shutdown, a power cut. The writer puts the bytes into a
// temporary file beside the target, flushes it, and replaces the target with one
// MoveFileEx(REPLACE_EXISTING | WRITE_THROUGH): a reader sees the old content or the new, never a
// mix. Any thread; two writers of one target leave one of the two contents whole.
#include <functional>
#include <string>
#include <string_view>

namespace win {

// Replaces the content of `path` with `bytes`. False (GetLastError set) when the temporary file
// cannot be written or the target cannot be replaced; the target is then unchanged and the
// temporary file removed.
bool WriteFileAtomic(const std::wstring& path, std::string_view bytes);

// The same for content made piece by piece (large bodies need not be held whole): `produce`
// hands each piece to the sink, which answers false once a write failed; `produce` answers false
// to give up (the target then stays unchanged as well).
using AtomicFileSink = std::function<bool(std::string_view piece)>;
bool WriteFileAtomic(const std::wstring& path,
                     const std::function<bool(const AtomicFileSink& sink)>& produce);

}  // namespace win
