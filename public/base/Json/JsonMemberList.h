#pragma once
// The member list of a container: a vector of 12 bytes (32-bit) whose first storage may be
// borrowed room (in the block that a parsed container's values live in), so parsing a container
// costs no allocation for its list. A list grows onto the heap like a vector. Internal to the
// model's sources.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace json {

template <class T>
class MemberList {
 public:
  MemberList() = default;
  MemberList(const MemberList&) = delete;
  MemberList& operator=(const MemberList&) = delete;
  ~MemberList() { Reset(); }

  // Empties the list and makes `room` (for `count` elements, owned by someone else) its storage.
  void Borrow(T* room, std::size_t count) {
    Reset();
    data_ = room;
    capacity_ = std::uint32_t(count) | kBorrowed;
  }
  // Empties the list and gives up its storage.
  void Reset() {
    clear();
    if (!Borrowed()) ::operator delete(static_cast<void*>(data_));
    data_ = nullptr;
    capacity_ = 0;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_ & ~kBorrowed; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  T& back() { return data_[size_ - 1]; }

  bool Borrowed() const { return (capacity_ & kBorrowed) != 0; }
  // Moves a list in borrowed room onto the heap, before that room goes.
  void Unborrow() {
    if (Borrowed()) Regrow(capacity());
  }
  void reserve(std::size_t n) {
    if (n > capacity()) Regrow(n);
  }
  template <class... A>
  T& emplace_back(A&&... args) {
    if (size_ == capacity()) Regrow(NextCapacity());
    T* p = new (data_ + size_) T(std::forward<A>(args)...);
    ++size_;
    return *p;
  }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void push_back(const T& v) { emplace_back(v); }
  // Inserts before position `at` (0..size).
  void insert(std::size_t at, T&& v) {
    if (size_ == capacity()) Regrow(NextCapacity());
    if (at == size_) {
      new (data_ + size_) T(std::move(v));
    } else {
      new (data_ + size_) T(std::move(data_[size_ - 1]));
      for (std::size_t i = size_ - 1; i > at; --i) data_[i] = std::move(data_[i - 1]);
      data_[at] = std::move(v);
    }
    ++size_;
  }
  void erase(std::size_t at) {
    for (std::size_t i = at; i + 1 < size_; ++i) data_[i] = std::move(data_[i + 1]);
    data_[--size_].~T();
  }
  void clear() {
    while (size_ > 0) data_[--size_].~T();
  }

 private:
  static constexpr std::uint32_t kBorrowed = 0x80000000u;
  std::size_t NextCapacity() const {
    const std::size_t c = capacity();
    return c < 4 ? 4 : c * 2;  // the smallest growth steps skipped
  }
  void Regrow(std::size_t n) {
    T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
    for (std::size_t i = 0; i < size_; ++i) {
      new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (!Borrowed()) ::operator delete(static_cast<void*>(data_));
    data_ = fresh;
    capacity_ = std::uint32_t(n);
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // the top bit marks borrowed storage
};

}  // namespace json
