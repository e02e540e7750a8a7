#pragma once
// Dense ids for short sequences of 32-bit words, in the order they are first
// met, for the node classes of the lattice reductions and groupings. Like
// core/sequence_ids.hpp, but made to be reset and refilled many times per
// call: reset() costs nothing however large the table grew (slots carry the
// round they were filled in), and the hash is a short multiply chain, as
// most sequences hold two words.
//
// intern: O(length) expected; reset: O(1) (O(slots) once every 2^32 rounds).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "common/fatal_error.hpp"

namespace orvel::ja {

class SequenceTable {
 public:
  // Forgets every sequence; capacity is kept.
  void reset() {
    entries_.clear();
    words_.clear();
    if (++round_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      round_ = 1;
    }
  }

  // The id of `words`, and whether it is new. `words` may not point into
  // this table's own storage.
  std::pair<std::uint32_t, bool> intern(std::span<const std::uint32_t> words) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint32_t h = hash(words);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.round != round_) {
        if (entries_.size() >= kMaxIds) throw FatalError("too many distinct sequences");
        const auto id = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{words_.size(), words.size(), h});
        words_.insert(words_.end(), words.begin(), words.end());
        slot = Slot{round_, id};
        return {id, true};
      }
      const Entry& e = entries_[slot.id];
      if (e.hash == h && e.length == words.size() &&
          (words.empty() || std::memcmp(words_.data() + e.offset, words.data(), words.size_bytes()) == 0)) {
        return {slot.id, false};
      }
    }
  }

  // The words of id `id`; valid until the next intern.
  std::span<const std::uint32_t> words(std::uint32_t id) const {
    const Entry& e = entries_[id];
    return {words_.data() + e.offset, e.length};
  }

  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  // Words stored over all sequences.
  std::size_t stored_words() const { return words_.size(); }

 private:
  static constexpr std::size_t kMaxIds = std::size_t{1} << 31;

  struct Entry {
    std::size_t offset;
    std::size_t length;
    std::uint32_t hash;
  };
  struct Slot {
    std::uint32_t round = 0;
    std::uint32_t id = 0;
  };

  static std::uint32_t hash(std::span<const std::uint32_t> words) {
    std::uint64_t h = 0x9E37'79B9'7F4A'7C15ull ^ words.size();
    for (const std::uint32_t w : words) h = (h ^ w) * 0xBF58'476D'1CE4'E5B9ull;
    h ^= h >> 31;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

  void grow() {
    const std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(capacity, Slot{});
    round_ = 1;
    const std::size_t mask = capacity - 1;
    for (std::uint32_t id = 0; id < entries_.size(); ++id) {
      std::size_t at = entries_[id].hash & mask;
      while (slots_[at].round == round_) at = (at + 1) & mask;
      slots_[at] = Slot{round_, id};
    }
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> words_;
  std::vector<Slot> slots_;
  std::uint32_t round_ = 1;
};

}  // namespace orvel::ja
