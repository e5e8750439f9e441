/*
 * Manages the lifetime of the union inside a cell, where tag_ alone says which member is alive.
 * Members with destructors are built by placement new and ended by Destroy, and tag_ is set only
 * once the new member exists. Assignment goes through a temporary, then Clear, then MoveFrom.
 */
#include "script/Value.h"

namespace script {

void Value::Destroy() {
  switch (tag_) {
    case Tag::Str: s.~basic_string(); break;
    case Tag::Obj:
    case Tag::Agg:
    case Tag::Arr: p.~shared_ptr(); break;
    case Tag::Ref: ref.~RefTarget(); break;
    default: break;
  }
  tag_ = Tag::Empty;
  i = 0;
}

// Expects no live member in this cell, since whatever was there is overwritten without being
// destroyed. MoveFrom expects the same.
void Value::CopyFrom(const Value& o) {
  tag_ = Tag::Empty;
  switch (o.tag_) {
    case Tag::Str: new (&s) std::string(o.s); break;
    case Tag::Obj:
    case Tag::Agg:
    case Tag::Arr: new (&p) std::shared_ptr<Rc>(o.p); break;
    case Tag::Ref: new (&ref) RefTarget(o.ref); break;
    case Tag::Real: d = o.d; break;
    default: i = o.i; break;
  }
  tag_ = o.tag_;
}

void Value::MoveFrom(Value& o) {
  tag_ = Tag::Empty;
  switch (o.tag_) {
    case Tag::Str: new (&s) std::string(std::move(o.s)); break;
    case Tag::Obj:
    case Tag::Agg:
    case Tag::Arr: new (&p) std::shared_ptr<Rc>(std::move(o.p)); break;
    case Tag::Ref: new (&ref) RefTarget(std::move(o.ref)); break;
    case Tag::Real: d = o.d; break;
    default: i = o.i; break;
  }
  tag_ = o.tag_;
  // The source ends up Empty, not as a moved-from string or null pointer under its old tag.
  o.Clear();
}

Value& Value::operator=(const Value& o) {
  if (this == &o) return *this;
  // Two strings assign directly, which can reuse the target's buffer.
  if (tag_ == Tag::Str && o.tag_ == Tag::Str) {
    s = o.s;
    return *this;
  }
  if (!IsHeap() && !o.IsHeap()) {
    tag_ = o.tag_;
    if (o.tag_ == Tag::Real) {
      d = o.d;
    } else {
      i = o.i;
    }
    return *this;
  }
  // `o` may live inside what this cell holds (a record's field): copy before letting go.
  Value copy(o);
  Clear();
  MoveFrom(copy);
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this == &o) return *this;
  if (tag_ == Tag::Str && o.tag_ == Tag::Str) {
    s = std::move(o.s);
    o.Clear();
    return *this;
  }
  // Detaches the value first, because Clear may free the block that `o` itself lives in.
  Value moved(std::move(o));
  Clear();
  MoveFrom(moved);
  return *this;
}

void Value::SetRef(RefTarget t) {
  if (IsHeap()) Destroy();
  new (&ref) RefTarget(std::move(t));
  tag_ = Tag::Ref;
}

}  // namespace script
