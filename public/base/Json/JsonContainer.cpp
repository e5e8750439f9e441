// The part that arrays and objects share: their pending text, and the blocks that members
// added in code are made in.
#include <algorithm>

#include "JsonNodes.h"

namespace json {

namespace {

// A container made in code starts with the block it lies in (MakeInHome). Its next block, or
// the first of a parsed or emptied container that takes new members, holds four; each further
// block holds twice as many as the one before, up to a limit: room left unused costs memory as
// long as the block lives, and a block is freed only when its last value is.
constexpr std::size_t kFirstSlots = 4;
constexpr std::size_t kMaxSlots = 256;
// Longer texts than this get a value of their own.
constexpr std::size_t kMaxRoomChars = 32;

}  // namespace

template <class I>
TJsonContainer<I>::TJsonContainer(PendingText text) {
  if (text.Empty()) {
    new (&arena_) Arena{};
  } else {
    new (&pending_) PendingText(std::move(text));
    this->SetBit(kParsed, false);
  }
}

template <class I>
TJsonContainer<I>::~TJsonContainer() {
  if (this->Has(kParsed)) {
    ReleaseArena();
  } else {
    pending_.~PendingText();
  }
}

template <class I>
PendingText TJsonContainer<I>::TakePending() {
  PendingText text = std::move(pending_);
  pending_.~PendingText();
  new (&arena_) Arena{};
  this->SetBit(kParsed, true);
  return text;
}

template <class I>
void TJsonContainer<I>::ReleaseArena() {
  if (arena_.slab) arena_.slab->Release();
  arena_ = Arena{};
}

template <class I>
void TJsonContainer<I>::ResetState() {
  if (this->Has(kParsed)) {
    ReleaseArena();
  } else {
    TakePending();  // dropped
  }
  this->SetBit(kListInHome, false);
}

template <class I>
std::size_t TJsonContainer<I>::HomeNodeOffset(std::size_t slots, std::size_t chars,
                                              std::size_t listBytes) {
  const std::size_t listAt = (chars * sizeof(wchar_t) + 3) / 4 * 4;
  return ValueSlab::RoomOffset(slots) + (listAt + listBytes + 7) / 8 * 8;
}

template <class I>
void TJsonContainer<I>::DestroyNode(std::size_t nodeOffset) noexcept {
  if (!this->Has(kHome)) {
    delete this;
    return;
  }
  auto* home = reinterpret_cast<ValueSlab*>(reinterpret_cast<unsigned char*>(this) - nodeOffset);
  this->~TJsonContainer();  // the class's destructor (virtual)
  home->Release();
}

template <class I>
void TJsonContainer<I>::HoldListBlock(ValueSlab* slab) {
  ReleaseArena();
  slab->AddRef();
  arena_ = Arena{slab, 0, 0, 0, 0};  // no slots: new members go to a block of their own
}

template <class I>
bool TJsonContainer<I>::HasFreeSlot() const {
  return arena_.slab && arena_.nextSlot < arena_.slotCount;
}

template <class I>
TJsonValue* TJsonContainer<I>::NewMember(std::size_t roomChars, std::size_t charsPerSlot,
                                         wchar_t*& room, std::size_t listEntry,
                                         std::size_t listCount, void** listRoom) {
  this->EnsureParsed();
  Arena& a = arena_;
  const bool slotFree = a.slab && a.nextSlot < a.slotCount;
  if (slotFree && a.nextChar + roomChars <= a.charCount) {
    room = static_cast<wchar_t*>(a.slab->Room(a.slotCount)) + a.nextChar;
    a.nextChar = std::uint16_t(a.nextChar + roomChars);
    return a.slab->NewBuiltValue(a.nextSlot++);
  }
  // A text that does not fit the block gets a value of its own (the block's slots stay for
  // the next members).
  if (slotFree || roomChars > kMaxRoomChars) {
    TJsonValue* v = TJsonValue::Make(roomChars);
    room = v->Room();
    return v;
  }
  // A new block; the old one lives on as long as its values.
  const std::size_t slots = std::clamp<std::size_t>(a.slotCount * 2u, kFirstSlots, kMaxSlots);
  const std::size_t chars = std::max(slots * charsPerSlot, roomChars);
  constexpr std::size_t kAlign = alignof(void*);
  const std::size_t listAt = (chars * sizeof(wchar_t) + kAlign - 1) / kAlign * kAlign;
  const bool withList = listRoom && listEntry > 0;
  const JsonPtr<ValueSlab> slab =
      ValueSlab::Create(slots, listAt + (withList ? listEntry * listCount : 0), nullptr);
  slab->PendingDone();  // no text to hold
  ReleaseArena();
  slab->AddRef();
  a = Arena{slab.get(), 0, std::uint16_t(slots), 0, std::uint16_t(chars)};
  if (withList) *listRoom = static_cast<unsigned char*>(slab->Room(slots)) + listAt;
  room = static_cast<wchar_t*>(slab->Room(slots));
  a.nextChar = std::uint16_t(roomChars);
  return slab->NewBuiltValue(a.nextSlot++);
}

template class TJsonContainer<IJsonArray>;
template class TJsonContainer<IJsonObject>;

}  // namespace json
