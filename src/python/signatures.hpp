#pragma once
// The parameters of every function and method of the module, each written
// here once. The binding code parses its call with the signature, and the
// method tables make each callable's text signature from it
// (python/method_entries.hpp).
#include "python/arguments.hpp"
#include "python/dictionary_language.hpp"

namespace orvel::py {

namespace params {

// The score_cutoff parameter takes its kind from the form of its rule
// (python/cutoff_arguments.hpp): Count, Float, or Object for the combined
// distances' raw rule.

// (left, right, *, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kTextPair[] = {
    {"left", ArgKind::Text},
    {"right", ArgKind::Text},
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (query, text, max_span_chars, *, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kAlignment[] = {
    {"query", ArgKind::Text},
    {"text", ArgKind::Text},
    {"max_span_chars", ArgKind::Count},
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (queries, choices, *, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kMatrix[] = {
    {"queries", ArgKind::TextList},
    {"choices", ArgKind::TextList},
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (left_paths, right_paths, *, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kPathPair[] = {
    {"left_paths", ArgKind::TextList},
    {"right_paths", ArgKind::TextList},
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (left_paths, right_paths, threshold)
inline constexpr Param kPathWithin[] = {
    {"left_paths", ArgKind::TextList},
    {"right_paths", ArgKind::TextList},
    {"threshold", ArgKind::Count},
};

// (path, payload_format="yaml"): an explicit None is a value here, refused
// by the str conversion.
inline constexpr Param kLoadPayload[] = {
    {"path", ArgKind::Text},
    {"payload_format", ArgKind::Text, Param::OptionalNotNone, "\"yaml\""},
};

// (metadata_path, bundle_dir=None)
inline constexpr Param kLoadBundle[] = {
    {"metadata_path", ArgKind::Text},
    {"bundle_dir", ArgKind::Text, Param::Optional},
};

// The reading options of the dictionary methods, in this order after their
// positional parameters; the span methods call the second one
// reading_max_span_chars, as their positional max_span_chars bounds the
// spans.
#define ORVEL_READING_OPTIONS(span_chars)                           \
  {"max_readings_per_segment", ArgKind::Count, Param::KeywordOnly}, \
  {span_chars, ArgKind::Count, Param::KeywordOnly},                 \
  {"max_paths", ArgKind::Count, Param::KeywordOnly},                \
  {"longest_only", ArgKind::Flag, Param::KeywordOnly}

// (left, right, *, the four options, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kDictionaryPair[] = {
    {"left", ArgKind::Text},
    {"right", ArgKind::Text},
    ORVEL_READING_OPTIONS("max_span_chars"),
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (left, right, threshold, *, the four options)
inline constexpr Param kDictionaryWithin[] = {
    {"left", ArgKind::Text},
    {"right", ArgKind::Text},
    {"threshold", ArgKind::Count},
    ORVEL_READING_OPTIONS("max_span_chars"),
};

// (query, text, max_span_chars, *, the four options with
// reading_max_span_chars, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kDictionaryAlignment[] = {
    {"query", ArgKind::Text},
    {"text", ArgKind::Text},
    {"max_span_chars", ArgKind::Count},
    ORVEL_READING_OPTIONS("reading_max_span_chars"),
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

// (queries, choices, *, the four options, score_cutoff=None)
template <ArgKind Cutoff>
inline constexpr Param kDictionaryMatrix[] = {
    {"queries", ArgKind::TextList},
    {"choices", ArgKind::TextList},
    ORVEL_READING_OPTIONS("max_span_chars"),
    {"score_cutoff", Cutoff, Param::KeywordOnly},
};

#undef ORVEL_READING_OPTIONS

}  // namespace params

// The free functions, in the order of the module's table.
namespace function_signature {

using enum ArgKind;

inline constexpr Signature distance{"distance", params::kTextPair<Count>};
inline constexpr Signature damerau_distance{"damerau_distance", params::kTextPair<Count>};
inline constexpr Signature combined_distance{"combined_distance", params::kTextPair<Object>};
inline constexpr Signature normalized_distance{"normalized_distance", params::kTextPair<Float>};
inline constexpr Signature normalized_similarity{"normalized_similarity", params::kTextPair<Float>};
inline constexpr Signature ratio{"ratio", params::kTextPair<Float>};
inline constexpr Signature partial_distance_alignment{"_partial_distance_alignment", params::kAlignment<Count>};
inline constexpr Signature partial_ratio_alignment{"_partial_ratio_alignment", params::kAlignment<Float>};
inline constexpr Signature cdist_distance{"_cdist_distance", params::kMatrix<Count>};
inline constexpr Signature cdist_damerau_distance{"_cdist_damerau_distance", params::kMatrix<Count>};
inline constexpr Signature cdist_combined_distance{"_cdist_combined_distance", params::kMatrix<Object>};
inline constexpr Signature cdist_normalized_distance{"_cdist_normalized_distance", params::kMatrix<Float>};
inline constexpr Signature cdist_normalized_similarity{"_cdist_normalized_similarity", params::kMatrix<Float>};
inline constexpr Signature distance_paths{"distance_paths", params::kPathPair<Count>};
inline constexpr Signature damerau_distance_paths{"damerau_distance_paths", params::kPathPair<Count>};
inline constexpr Signature normalized_distance_paths{"normalized_distance_paths", params::kPathPair<Float>};
inline constexpr Signature normalized_similarity_paths{"normalized_similarity_paths", params::kPathPair<Float>};
inline constexpr Signature ratio_paths{"ratio_paths", params::kPathPair<Float>};
inline constexpr Signature within_distance_paths{"within_distance_paths", params::kPathWithin};
inline constexpr Signature within_damerau_distance_paths{"within_damerau_distance_paths", params::kPathWithin};

}  // namespace function_signature

// The methods of both dictionary classes; binding messages name them with
// their class ("JapaneseDictionary.distance").
namespace method_signature {

using enum ArgKind;

template <class Lang>
inline constexpr Signature load_payload{qualified_name<Lang, "load_payload">(), params::kLoadPayload};
template <class Lang>
inline constexpr Signature load_bundle{qualified_name<Lang, "load_bundle">(), params::kLoadBundle};
template <class Lang>
inline constexpr Signature distance{qualified_name<Lang, "distance">(), params::kDictionaryPair<Count>};
template <class Lang>
inline constexpr Signature damerau_distance{qualified_name<Lang, "damerau_distance">(), params::kDictionaryPair<Count>};
template <class Lang>
inline constexpr Signature combined_distance{
    qualified_name<Lang, "combined_distance">(), params::kDictionaryPair<Object>};
template <class Lang>
inline constexpr Signature within_distance{qualified_name<Lang, "within_distance">(), params::kDictionaryWithin};
template <class Lang>
inline constexpr Signature within_damerau_distance{
    qualified_name<Lang, "within_damerau_distance">(), params::kDictionaryWithin};
template <class Lang>
inline constexpr Signature normalized_similarity{
    qualified_name<Lang, "normalized_similarity">(), params::kDictionaryPair<Float>};
template <class Lang>
inline constexpr Signature normalized_distance{
    qualified_name<Lang, "normalized_distance">(), params::kDictionaryPair<Float>};
template <class Lang>
inline constexpr Signature ratio{qualified_name<Lang, "ratio">(), params::kDictionaryPair<Float>};
template <class Lang>
inline constexpr Signature partial_distance_alignment{
    qualified_name<Lang, "_partial_distance_alignment">(), params::kDictionaryAlignment<Count>};
template <class Lang>
inline constexpr Signature partial_ratio_alignment{
    qualified_name<Lang, "_partial_ratio_alignment">(), params::kDictionaryAlignment<Float>};
template <class Lang>
inline constexpr Signature cdist_distance{qualified_name<Lang, "_cdist_distance">(), params::kDictionaryMatrix<Count>};
template <class Lang>
inline constexpr Signature cdist_damerau_distance{
    qualified_name<Lang, "_cdist_damerau_distance">(), params::kDictionaryMatrix<Count>};
template <class Lang>
inline constexpr Signature cdist_combined_distance{
    qualified_name<Lang, "_cdist_combined_distance">(), params::kDictionaryMatrix<Object>};
template <class Lang>
inline constexpr Signature cdist_normalized_similarity{
    qualified_name<Lang, "_cdist_normalized_similarity">(), params::kDictionaryMatrix<Float>};
template <class Lang>
inline constexpr Signature cdist_normalized_distance{
    qualified_name<Lang, "_cdist_normalized_distance">(), params::kDictionaryMatrix<Float>};

}  // namespace method_signature

}  // namespace orvel::py
