#pragma once
// An open-addressing table from (64-bit, 32-bit) key pairs to 32-bit
// values, for lookups only (nothing is read from it in table order): the
// trie and the arcs into the end of the romaji lattice builder. No
// allocation per entry; clear() keeps the slots.
//
// find_or_insert: O(1) expected.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvel::ja {

class PairTable {
 public:
  // The value of (a, b), inserting `value` when the pair is new; the
  // reference is valid until the next insertion.
  std::pair<std::uint32_t&, bool> find_or_insert(std::uint64_t a, std::uint32_t b, std::uint32_t value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(a, b) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used) {
        slot = Slot{a, b, value, true};
        ++size_;
        return {slot.value, true};
      }
      if (slot.a == a && slot.b == b) return {slot.value, false};
    }
  }

  void clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.used = false;
    size_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t value = 0;
    bool used = false;
  };

  static std::size_t hash(std::uint64_t a, std::uint32_t b) {
    std::uint64_t h = (a ^ (std::uint64_t{b} << 17 | b >> 15)) * 0x9E37'79B9'7F4A'7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t at = hash(slot.a, slot.b) & mask;
      while (slots_[at].used) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvel::ja
