#pragma once
// The values a script works with. A cell holds one value of any script type: ordinals (all
// integer kinds, Boolean, Char, enumerations, small sets) as a 64-bit integer, Double, a string
// of ANSI bytes, a host object, a record or static array (value semantics: copied on
// assignment), a dynamic array (reference semantics) or a reference to another cell (a var
// parameter). Typed code knows the tag of each cell from the compiled types and touches the
// matching member directly; Variant cells carry their own tag (Empty, Null, Bool, Int, Real, Str,
// or Obj for an object reached by name at run time, such as an automation object).
// One thread.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace script {

class HostClass;

// The shared heap parts of values: objects, records, arrays.
class Rc {
 public:
  virtual ~Rc() = default;
};

// A host object as scripts see it. Free empties it and marks it freed; the memory goes when
// the last reference does, so a script that uses an object after Free gets a run-time error
// instead of touching freed memory.
class Object : public Rc {
 public:
  explicit Object(const HostClass* cls) : cls_(cls) {}
  const HostClass* Class() const { return cls_; }
  bool Freed() const { return freed_; }
  void Free() {
    if (!freed_ && FreeRequested()) freed_ = true;
  }

 protected:
  // Releases what the object holds; false for objects the host owns (they stay usable).
  virtual bool FreeRequested() { return true; }

 private:
  const HostClass* cls_;
  bool freed_ = false;
};

class Value;
class Cells;
// Where a var parameter points: the cell and whatever keeps the cell's block alive (empty for
// frame and global cells, which outlive the call).
struct RefTarget {
  Value* cell = nullptr;
  std::shared_ptr<Rc> owner;
};

enum class Tag : std::uint8_t { Empty, Null, Bool, Int, Real, Str, Obj, Agg, Arr, Ref };

class Value {
 public:
  Value() : i(0) {}
  ~Value() { Clear(); }
  Value(const Value& o) { CopyFrom(o); }
  Value(Value&& o) noexcept { MoveFrom(o); }
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;

  static Value Int(std::int64_t v) {
    Value r;
    r.SetInt(v);
    return r;
  }
  static Value Bool(bool b) {
    Value r;
    r.SetBool(b);
    return r;
  }
  static Value Real(double d) {
    Value r;
    r.SetReal(d);
    return r;
  }
  static Value Str(std::string s) {
    Value r;
    r.SetStr(std::move(s));
    return r;
  }
  // The Variant Null (a value that is known to be missing, unlike the empty Variant).
  static Value Null() {
    Value r;
    r.SetNull();
    return r;
  }

  Tag tag() const { return tag_; }
  bool IsHeap() const { return tag_ >= Tag::Str; }

  void Clear() {
    if (IsHeap()) Destroy();
    tag_ = Tag::Empty;
    i = 0;
  }
  void SetNull() {
    if (IsHeap()) Destroy();
    tag_ = Tag::Null;
    i = 0;
  }
  void SetInt(std::int64_t v) {
    if (IsHeap()) Destroy();
    tag_ = Tag::Int;
    i = v;
  }
  void SetBool(bool b) {
    if (IsHeap()) Destroy();
    tag_ = Tag::Bool;
    i = b ? 1 : 0;
  }
  void SetReal(double v) {
    if (IsHeap()) Destroy();
    tag_ = Tag::Real;
    d = v;
  }
  void SetStr(std::string v) {
    if (tag_ == Tag::Str) {
      s = std::move(v);
      return;
    }
    if (IsHeap()) Destroy();
    new (&s) std::string(std::move(v));
    tag_ = Tag::Str;
  }
  void SetObj(std::shared_ptr<Object> o) { SetShared(Tag::Obj, std::move(o)); }
  void SetAgg(std::shared_ptr<Cells> c);
  void SetArr(std::shared_ptr<Cells> c);
  void SetRef(RefTarget t);

  Object* Obj() const { return tag_ == Tag::Obj ? static_cast<Object*>(p.get()) : nullptr; }
  std::shared_ptr<Object> ObjShared() const {
    return tag_ == Tag::Obj ? std::static_pointer_cast<Object>(p) : nullptr;
  }
  Cells* Block() const;
  std::shared_ptr<Cells> BlockShared() const;
  // The cell a var parameter refers to (the cell itself when it is not a reference).
  Value* Target() { return tag_ == Tag::Ref ? ref.cell : this; }

  // Members by tag: Bool and Int use i, Real d, Str s, Obj/Agg/Arr p, Ref ref.
  union {
    std::int64_t i;
    double d;
    std::string s;
    std::shared_ptr<Rc> p;
    RefTarget ref;
  };

 private:
  void SetShared(Tag t, std::shared_ptr<Rc> ptr) {
    if (IsHeap()) Destroy();
    new (&p) std::shared_ptr<Rc>(std::move(ptr));
    tag_ = t;
  }
  void Destroy();
  void CopyFrom(const Value& o);
  void MoveFrom(Value& o);

  Tag tag_ = Tag::Empty;
};

// Records, static arrays and dynamic arrays: a block of cells. A record or static array's block
// never changes size; a dynamic array's block is resized in place only while nothing else refers
// to it (a var parameter into it holds a reference), so a reference into a block never dangles.
class Cells : public Rc {
 public:
  std::vector<Value> v;
};

inline Cells* Value::Block() const {
  return (tag_ == Tag::Agg || tag_ == Tag::Arr) ? static_cast<Cells*>(p.get()) : nullptr;
}
inline std::shared_ptr<Cells> Value::BlockShared() const {
  return (tag_ == Tag::Agg || tag_ == Tag::Arr) ? std::static_pointer_cast<Cells>(p) : nullptr;
}
inline void Value::SetAgg(std::shared_ptr<Cells> c) { SetShared(Tag::Agg, std::move(c)); }
inline void Value::SetArr(std::shared_ptr<Cells> c) { SetShared(Tag::Arr, std::move(c)); }

}  // namespace script
