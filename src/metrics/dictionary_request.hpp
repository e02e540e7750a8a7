#pragma once
// One dictionary method as the module calls it: the dictionary's index and
// stored options, the options the caller gave, and the method's own
// arguments. The given options replace the stored ones
// (merged_options); the merged options' limits are checked, and only then
// does the method run (metrics/dictionary_methods.hpp) with them. The
// stored options are never changed.
#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/dictionary_options.hpp"
#include "metrics/dictionary_methods.hpp"

namespace orvel {

template <class Front>
struct DictionaryRequest {
  const typename Front::Index& index;
  const DictionaryOptions& stored;
  OptionOverrides given;
};

// The merged options' first violated limit, as the language's payload error
// (PayloadError::from_option_limit), or the method's own error.
template <class PayloadError, class MethodError>
struct DictionaryRequestError {
  std::variant<PayloadError, MethodError> error;

  // The display text of whichever error it holds (a ValueError's message).
  std::string message() const {
    return std::visit([](const auto& e) { return e.message(); }, error);
  }
};

// method(DictionaryCall{index, merged options}, args...), or the option
// limit error before any reading.
template <class PayloadError, class Front, class Method, class... Args>
auto run_dictionary_request(const DictionaryRequest<Front>& request, Method method, const Args&... args) {
  using Result = std::invoke_result_t<Method&, DictionaryCall<Front>, const Args&...>;
  using Error = DictionaryRequestError<PayloadError, typename Result::error_type>;
  using Outcome = std::expected<typename Result::value_type, Error>;
  const auto options = check_dictionary_option_limits(merged_options(request.stored, request.given));
  if (!options) return Outcome(std::unexpect, Error{PayloadError::from_option_limit(options.error())});
  Result result = method(DictionaryCall<Front>{request.index, options->get()}, args...);
  if (!result) return Outcome(std::unexpect, Error{std::move(result.error())});
  return Outcome(std::move(*result));
}

}  // namespace orvel
