// The suffix search (PinyinSuffixSearch): one path search over a text that
// answers for every suffix asked for, their starts descending.
//
// Costs: the search's steps run once over the searcher's life, down to the
// lowest start asked for, and cost in all what PinyinPathSearch::run costs on
// the text from there, in time and in path nodes kept (see
// pinyin_reading_paths.cpp). Each suffix read adds one reading set of the
// paths at its start (pinyin_path_sets.cpp): from the path sets while their
// budget lasts, from the path nodes after.
#include "zh/pinyin_path_state.hpp"

namespace orvel::zh {

PinyinSuffixSearch::PinyinSuffixSearch(const CedictReadingIndex& index, std::string_view text,
                                       const DictionaryOptions& options, bool hybrid, std::uint64_t set_budget)
    : state_(std::make_unique<PinyinPathSearch::State>()), set_budget_(set_budget) {
  if (auto limits = check_dictionary_option_limits(options); !limits) {
    error_ = ZhArtifactPayloadError::from_option_limit(limits.error());
    return;
  }
  searchable_ = state_->begin(index, text, options, hybrid);
}
PinyinSuffixSearch::PinyinSuffixSearch(PinyinSuffixSearch&&) noexcept = default;
PinyinSuffixSearch& PinyinSuffixSearch::operator=(PinyinSuffixSearch&&) noexcept = default;
PinyinSuffixSearch::~PinyinSuffixSearch() = default;

std::expected<std::optional<ReadingLattice>, ZhArtifactPayloadError> PinyinSuffixSearch::readings_from(
    std::size_t from) {
  while (!error_ && searchable_ && state_->next > from) {
    if (auto ok = state_->step(); !ok) error_ = std::move(ok.error());
  }
  if (error_) return std::unexpected(*error_);
  if (!searchable_ || state_->lists[from].empty()) return std::optional<ReadingLattice>();
  if (!spent_) {
    if (auto grouped = state_->grouped_reading_set(state_->lists[from], set_budget_)) return grouped;
    // Past the sets' budget: each span from its path nodes from now on.
    spent_ = true;
  }
  return std::optional<ReadingLattice>(state_->reading_set(state_->lists[from]));
}

}  // namespace orvel::zh
