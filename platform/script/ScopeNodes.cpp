// Nodes that reach beyond the running routine's own names: variables of enclosing routines (for
// nested routines) and the members that a `with` statement opens.
#include "script/Nodes.h"

namespace script {

Value* FrameAt(Ctx& c, const std::vector<int>& path) {
  Value* f = c.fp;
  for (int slot : path) f = f[slot].ref.cell;
  return f;
}

namespace {

// Enclosing frames stay where they are while a nested routine runs (it can only run during its
// parent's call), so the cell is as stable as a local one.
class UpLevelNode final : public PlaceNode {
 public:
  UpLevelNode(const Type* t, std::vector<int> path, int slot, bool varParam, Pos p)
      : PlaceNode(t, p), path_(std::move(path)), slot_(slot), varParam_(varParam) {}
  Value* Place(Ctx& c) override {
    Value* cell = FrameAt(c, path_) + slot_;
    return varParam_ ? cell->ref.cell : cell;
  }
  RefTarget PlaceRef(Ctx& c) override {
    Value* cell = FrameAt(c, path_) + slot_;
    return varParam_ ? cell->ref : RefTarget{cell, nullptr};
  }

 private:
  std::vector<int> path_;
  int slot_;
  bool varParam_;
};

class WithStmt final : public Stmt {
 public:
  WithStmt(ExprPtr e, int slot, bool byRef, StmtPtr body, Pos p)
      : Stmt(p), e_(std::move(e)), slot_(slot), byRef_(byRef), body_(std::move(body)) {}
  Flow Exec(Ctx& c) override {
    Value& cell = c.fp[slot_];
    if (byRef_) {
      cell.SetRef(e_->PlaceRef(c));
    } else if (e_->type->IsAggregate()) {
      // A record value of its own: the body may change it without touching where it came from
      // (a typed constant's record is shared by every use of the constant).
      Value v;
      e_->Eval(c, v);
      InitValue(e_->type, cell);
      AssignValue(e_->type, cell, v);
    } else {
      e_->Eval(c, cell);
    }
    // What the cell holds (an object, a dynamic array kept alive by a reference) goes with the
    // statement, however it ends.
    struct Release {
      Value& cell;
      ~Release() { cell.Clear(); }
    } release{cell};
    return body_ ? body_->Exec(c) : Flow::Next;
  }

 private:
  ExprPtr e_;
  int slot_;
  bool byRef_;
  StmtPtr body_;
};

}  // namespace

ExprPtr MakeUpLevel(const Type* t, std::vector<int> path, int slot, bool varParam, Pos p) {
  return std::make_unique<UpLevelNode>(t, std::move(path), slot, varParam, p);
}

StmtPtr MakeWith(ExprPtr e, int slot, bool byRef, StmtPtr body, Pos p) {
  return std::make_unique<WithStmt>(std::move(e), slot, byRef, std::move(body), p);
}

}  // namespace script
