#pragma once
// A span of a text: its UTF-8 slice and where it lies, in chars.
#include <cstdint>
#include <string_view>

namespace orvel {

struct TextSpan {
  std::string_view slice;  // borrowed from the text given to text_spans
  std::uint64_t start = 0;  // char index, inclusive
  std::uint64_t end = 0;    // char index, exclusive
};

}  // namespace orvel
