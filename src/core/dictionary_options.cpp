/*
 * Merges one call's option overrides into the stored dictionary options and checks options against
 * fixed limits. The result is either the options wrapped as CheckedOptions or the first violated
 * limit, given as its field name, value and maximum.
 */
#include "core/dictionary_options.hpp"

#include <fmt/format.h>

namespace orvel {

std::string OptionLimitExceeded::debug() const {
  return fmt::format("OptionLimitExceeded {{ field: \"{}\", len: {}, max: {} }}", field, len, max);
}

DictionaryOptions merged_options(const DictionaryOptions& stored, const OptionOverrides& given) {
  DictionaryOptions merged = stored;
  // The optional is copied whole, so an absent override keeps the stored count and can never clear
  // it.
  if (given.max_readings_per_segment) merged.max_readings_per_segment = given.max_readings_per_segment;
  if (given.max_span_chars) merged.max_span_chars = *given.max_span_chars;
  if (given.max_paths) merged.max_paths = *given.max_paths;
  if (given.longest_only) merged.longest_only = *given.longest_only;
  return merged;
}

std::expected<CheckedOptions, OptionLimitExceeded> check_dictionary_option_limits(
    const DictionaryOptions& options) {
  // With several violations only the first is reported: 300 span chars and 20000 paths yield
  // max_span_chars, 300, 256.
  if (options.max_span_chars > kMaxSpanCharsLimit) {
    return std::unexpected(
        OptionLimitExceeded{"max_span_chars", options.max_span_chars, kMaxSpanCharsLimit});
  }
  if (options.max_paths > kMaxPathsLimit) {
    return std::unexpected(OptionLimitExceeded{"max_paths", options.max_paths, kMaxPathsLimit});
  }
  if (options.max_readings_per_segment &&
      *options.max_readings_per_segment > kMaxReadingsPerSegmentLimit) {
    return std::unexpected(OptionLimitExceeded{
        "max_readings_per_segment", *options.max_readings_per_segment,
        kMaxReadingsPerSegmentLimit});
  }
  // This is the only caller of the private constructor.
  return CheckedOptions(options);
}

}  // namespace orvel
