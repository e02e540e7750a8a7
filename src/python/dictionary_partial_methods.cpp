// The best-span methods of the dictionary classes: the stretch of `text`
// whose readings best match the readings of `query`.
//
// Two widths meet here: the positional max_span_chars bounds the spans of
// `text` (0 = automatic, no upper limit), while reading_max_span_chars is the
// reading option max_span_chars, limit-checked like every option.
#include <cstdint>
#include <string>

#include "metrics/dictionary_methods.hpp"
#include "metrics/dictionary_request.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/dictionary_call_options.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// (query, text, max_span_chars, *, the four options with
// reading_max_span_chars, score_cutoff)
constexpr std::size_t kSpanWidth = 2;
constexpr std::size_t kFirstOption = 3;
constexpr std::size_t kCutoff = 7;

// Receiver, binding and conversion, the cutoff, the two copies; then,
// without the lock, search(call, query, text, max_span_chars, cutoff)
// through the dictionary request that merges and checks the options.
template <class Lang, const Signature& S, class Cutoff, class Search>
PyObject* partial_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Search search) {
  static_assert(S.params[kCutoff].kind == Cutoff::kind);
  const DictionaryContents<Lang>* contents = receiver_contents<Lang>(self, S.function_name);
  if (contents == nullptr) return nullptr;
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, kCutoff, cutoff)) return nullptr;
  std::string query, text;
  if (!a.copy_text(0, query) || !a.copy_text(1, text)) return nullptr;
  const std::uint64_t max_span_chars = a.count(kSpanWidth);
  const DictionaryRequest<typename Lang::Front> request{contents->index, contents->options,
                                                        option_overrides(a, kFirstOption)};
  return run_released([&] {
    return run_dictionary_request<typename Lang::PayloadError>(request, search, query, text, max_span_chars, cutoff);
  });
}

}  // namespace

template <class Lang>
PyObject* dictionary_partial_ratio_alignment(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                             PyObject* kwnames) {
  return partial_method<Lang, method_signature::partial_ratio_alignment<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_partial_ratio<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_partial_distance_alignment(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                PyObject* kwnames) {
  return partial_method<Lang, method_signature::partial_distance_alignment<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_partial_distance<typename Lang::Front>);
}

ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_partial_ratio_alignment);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_partial_distance_alignment);

}  // namespace orvel::py
