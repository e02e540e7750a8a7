#pragma once
// The reading options a dictionary method call gives. The dictionary library
// merges them into the object's stored options and checks their limits
// (metrics/dictionary_request.hpp).
#include <cstddef>

#include "core/dictionary_options.hpp"
#include "python/arguments.hpp"

namespace orvel::py {

// The options at parameters first .. first + 3 of a converted call, in the
// order max_readings_per_segment, max_span_chars (or its alias), max_paths,
// longest_only; a value left out or given as None is absent.
inline OptionOverrides option_overrides(const Arguments& a, std::size_t first) {
  return {a.optional_count(first), a.optional_count(first + 1), a.optional_count(first + 2),
          a.optional_flag(first + 3)};
}

}  // namespace orvel::py
