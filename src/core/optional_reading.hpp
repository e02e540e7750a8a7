#pragma once
// A reading that may only mean "this text cannot be read" as a value: a
// best-span search skips such spans and stops at any other error.
#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace orvel {

// The reading paths of a span, or none when `skip` says that its error only
// means the span cannot be read; any other error is kept.
template <class Readings, class ReadingError, class Skip>
std::expected<std::optional<Readings>, ReadingError> optional_reading_paths(
    std::expected<Readings, ReadingError> outcome, Skip skip) {
  if (outcome) return std::optional<Readings>(std::move(*outcome));
  if (std::invoke(skip, outcome.error())) return std::optional<Readings>();
  return std::unexpected(std::move(outcome.error()));
}

}  // namespace orvel
