#pragma once
// The calling pattern of every metric method of the dictionary classes:
// receiver, binding and conversion, the measure (a score_cutoff, whose
// combined form's raw rule runs here, or a threshold), then the inputs (the
// texts' copies, or the converted lists), all with the lock held; then,
// without the lock, the dictionary request (metrics/dictionary_request.hpp)
// merges the given reading options into the object's stored ones, checks
// their limits and runs method(call, inputs..., measure).
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "core/dictionary_options.hpp"
#include "metrics/dictionary_request.hpp"
#include "python/arguments.hpp"
#include "python/dictionary_language.hpp"
#include "python/gil.hpp"

namespace orvel::py {

// The position of the parameter `name` in a signature.
consteval std::size_t param_index(const Signature& signature, std::string_view name) {
  for (std::size_t i = 0; i < signature.params.size(); ++i) {
    if (std::string_view(signature.params[i].name) == name) return i;
  }
  throw "no such parameter";
}

// The reading options of a converted call, from its max_readings_per_segment
// on: max_readings_per_segment, max_span_chars (or its alias), max_paths,
// longest_only; a value left out or given as None is absent.
template <const Signature& S>
OptionOverrides option_overrides(const Arguments& a) {
  constexpr std::size_t first = param_index(S, "max_readings_per_segment");
  return {a.optional_count(first), a.optional_count(first + 1), a.optional_count(first + 2),
          a.optional_flag(first + 3)};
}

// The score_cutoff of S in the form Cutoff (python/cutoff_arguments.hpp), or
// none with the Python error set.
template <const Signature& S, class Cutoff>
std::optional<typename Cutoff::type> read_cutoff(const Arguments& a) {
  constexpr std::size_t i = param_index(S, "score_cutoff");
  static_assert(S.params[i].kind == Cutoff::kind);
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, i, cutoff)) return std::nullopt;
  return cutoff;
}

// The threshold of S.
template <const Signature& S>
std::optional<std::uint64_t> read_threshold(const Arguments& a) {
  return a.count(param_index(S, "threshold"));
}

// read_measure(a) and read_inputs(a) give an optional (none with the Python
// error set); the inputs are a tuple.
template <class Lang, const Signature& S, class ReadMeasure, class ReadInputs, class Method>
PyObject* dictionary_call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                          ReadMeasure read_measure, ReadInputs read_inputs, Method method) {
  const DictionaryContents<Lang>* contents = receiver_contents<Lang>(self, S.function_name);
  if (contents == nullptr) return nullptr;
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  const auto measure = read_measure(a);
  if (!measure) return nullptr;
  const auto inputs = read_inputs(a);
  if (!inputs) return nullptr;
  const DictionaryRequest<typename Lang::Front> request{contents->index, contents->options, option_overrides<S>(a)};
  return run_released([&] {
    return std::apply(
        [&](const auto&... input) {
          return run_dictionary_request<typename Lang::PayloadError>(request, method, input..., *measure);
        },
        *inputs);
  });
}

}  // namespace orvel::py
