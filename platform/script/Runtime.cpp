/*
 * Hands out frame cells in stack order and turns runaway scripts into C++ exceptions that end or
 * unwind the run. A caller takes a mark, pushes its cells and later pops back to that mark, so
 * pushes and pops must nest. Contexts chain through a thread-local pointer and must be destroyed
 * in reverse order of creation: an inner one starts from its outer's call depth, stack base and
 * remaining steps, and hands the remaining steps back at its end. Checks throw through Fail, which
 * builds an exception object for the script, or through Abort, which carries only a message.
 */
#include "script/Runtime.h"

#include "script/Environment.h"

namespace script {

Value* ValueStack::Push(std::size_t n) {
  // A frame's cells must be contiguous, so a frame that does not fit leaves the rest of the chunk
  // unused: with 4090 of 4096 cells taken, a push of 10 starts the next chunk at cell 0.
  if (chunks_.empty() || top_ + n > chunks_[chunk_].size) {
    const std::size_t next = chunks_.empty() ? 0 : chunk_ + 1;
    if (next == chunks_.size() || chunks_[next].size < n) {
      const std::size_t size = n > kChunkCells ? n : kChunkCells;
      Chunk c{std::make_unique<Value[]>(size), size};
      if (next == chunks_.size()) {
        chunks_.push_back(std::move(c));
      } else {
        chunks_[next] = std::move(c);  // free cells only: nothing refers into it
      }
    }
    chunk_ = next;
    top_ = 0;
  }
  Value* cells = chunks_[chunk_].cells.get() + top_;
  top_ += n;
  return cells;
}

void ValueStack::PopTo(Mark m, Value* cells, std::size_t n) {
  // Push does not clear what it hands out, so cells have to be emptied here, before the mark makes
  // them free again.
  for (std::size_t i = 0; i < n; ++i) cells[i].Clear();
  chunk_ = m.chunk;
  top_ = m.top;
}

namespace {
std::uintptr_t FrameAddress() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}
}  // namespace

StackGauge::StackGauge() : base_(FrameAddress()) {}

std::size_t StackGauge::Used() const {
  const std::uintptr_t here = FrameAddress();
  return here < base_ ? base_ - here : here - base_;
}

namespace {
// The innermost context of the thread.
thread_local Ctx* innermost = nullptr;
}  // namespace

Ctx::Ctx(const Environment& e, Value* g, ValueStack& s, const Limits& l)
    : globals(g), stack(s), env(e), limits(l), outer_(innermost), steps_(l.maxSteps) {
  if (outer_) {
    depth = outer_->depth;
    gauge_ = outer_->gauge_;
    steps_ = outer_->steps_;
  }
  innermost = this;
}

Ctx::~Ctx() {
  innermost = outer_;
  if (outer_) outer_->steps_ = steps_;  // the steps the inner run took are the outer's too
}

void Ctx::CheckStack(Pos p) const {
  if (depth > limits.maxCallDepth || gauge_.Used() > limits.stackBudget) {
    Abort(p, "Stack overflow: calls nested too deeply");
  }
}

namespace {
// A refused size inside a host function becomes an Error, so that the call adds its position.
[[noreturn]] void Refuse(const Ctx& c, Pos p, const char* message, ErrorClass cls) {
  if (p.row == 0) throw Error(message, cls);
  c.Fail(p, message, cls);
}
}  // namespace

void Ctx::CheckStringLength(std::size_t n, Pos p) const {
  if (n > limits.maxStringBytes) {
    Refuse(*this, p, "Out of memory: string too long", ErrorClass::EOutOfMemory);
  }
}

void Ctx::CheckArrayLength(std::int64_t n, Pos p) const {
  if (n < 0) {
    const std::string message = "Invalid array length " + std::to_string(n);
    Refuse(*this, p, message.c_str(), ErrorClass::ERangeError);
  }
  if (static_cast<std::uint64_t>(n) > limits.maxArrayLength) {
    Refuse(*this, p, "Out of memory: array too long", ErrorClass::EOutOfMemory);
  }
}

void Ctx::Fail(Pos p, std::string message, ErrorClass cls) const {
  throw ScriptException{env.MakeException(message, cls), message, p, routine};
}

void Ctx::Fail(Pos p, const Error& e) const { Fail(p, e.what(), e.Class()); }

void Ctx::Abort(Pos p, std::string message) const {
  throw ScriptAbort{std::move(message), p, routine};
}

void Ctx::StepsExhausted(Pos p) const { Abort(p, "Step limit of the run reached"); }

}  // namespace script
