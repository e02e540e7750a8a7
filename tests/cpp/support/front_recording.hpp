#pragma once
// Test helper: recordings of what the reading fronts give for many texts, as
// digests. A recording file (tests/data/fronts/*.txt) holds one line per
// case: the text, the option set, the span width, then one digest per
// front. A digest covers the exact outcome: a lattice's node count, start,
// end and arcs in order (and also_empty of a reading set), a string list in
// order, or an error's debug form and message.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.hpp"
#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "io/sha256.hpp"
#include "text/utf8.hpp"

namespace orvel::test_support {

// The first 64 bits of a SHA-256 over the outcome's fields.
class Digest {
 public:
  void u64(std::uint64_t v) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    sha_.update(bytes, 8);
  }
  void text(std::string_view s) {
    u64(s.size());
    sha_.update(s);
  }
  void lattice(const Lattice& l) {
    text("lattice");
    u64(l.node_count());
    u64(l.start());
    u64(l.end());
    u64(l.arcs().size());
    for (const Arc& a : l.arcs()) {
      u64(a.src);
      u64(a.dst);
      u64(a.symbol);
    }
  }
  void reading(const ReadingLattice& r) {
    text(r.also_empty ? "also empty" : "not empty");
    lattice(r.lattice);
  }
  void strings(const std::vector<std::string>& list) {
    text("strings");
    u64(list.size());
    for (const std::string& s : list) text(s);
  }
  template <class Error>
  void error(const Error& e) {
    text("error");
    text(e.debug());
    text(e.message());
  }
  void value(const Lattice& l) { lattice(l); }
  void value(const ReadingLattice& r) { reading(r); }
  void value(const std::vector<std::string>& list) { strings(list); }

  // One outcome of a front; a FatalError thrown is an outcome too.
  template <class Call>
  void outcome(Call&& call) {
    try {
      auto result = call();
      if (result) {
        value(*result);
      } else {
        error(result.error());
      }
    } catch (const FatalError& fatal) {
      text("fatal");
      text(fatal.what());
    }
  }

  std::string hex() { return io::to_lower_hex(sha_.finish().data(), 8); }

 private:
  io::Sha256 sha_;
};

// The option sets the recordings use, by number.
inline DictionaryOptions option_set(int id) {
  DictionaryOptions o;
  switch (id) {
    case 0: break;
    case 1: o.max_readings_per_segment = 1; break;
    case 2: o.max_readings_per_segment = 0; break;
    case 3: o.longest_only = true; break;
    case 4: o.max_paths = 1; break;
    case 5: o.max_paths = 3; o.max_span_chars = 2; break;
    case 6: o.max_span_chars = 1; break;
    case 7: o.max_paths = 16384; o.max_readings_per_segment = 256; break;
    case 8: o.max_span_chars = 257; break;
    case 9: o.max_paths = 16385; o.max_readings_per_segment = 300; break;
    case 10: o.max_paths = 0; break;
    case 11: o.max_span_chars = 0; break;
    case 12: o.longest_only = true; o.max_readings_per_segment = 2; o.max_paths = 64; break;
    case 13: o.max_span_chars = 256; o.max_readings_per_segment = 257; break;
    default: ADD_FAILURE() << "no option set " << id;
  }
  return o;
}
inline constexpr int kOptionSets = 14;

// A text in one line: backslash, control bytes and DEL as \xHH, and every
// byte from 0x80 too when the text is not UTF-8.
inline std::string escape(std::string_view text) {
  const bool utf8 = text::validate_utf8(text).has_value();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == '\\' || (!utf8 && b >= 0x80)) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string unescape(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(std::string(line.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += line[i];
    }
  }
  return out;
}

struct RecordedCase {
  std::string text;
  int option_set = 0;
  std::uint64_t width = 0;  // span width of the span readers; 0 when they are not recorded
  std::vector<std::string> digests;
};

inline std::filesystem::path recording_path(std::string_view name) {
  return std::filesystem::path(ORVEL_TEST_DATA_DIR) / "fronts" / (std::string(name) + ".txt");
}

// Lines starting with '#' are comments; each case is
// text TAB option set TAB width (TAB digest)*.
inline std::vector<RecordedCase> read_recording(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<RecordedCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
      fields.push_back(line.substr(from, tab - from));
      from = tab + 1;
    }
    fields.push_back(line.substr(from));
    if (fields.size() < 3) {
      ADD_FAILURE() << "bad recording line: " << line;
      continue;
    }
    RecordedCase c;
    c.text = unescape(fields[0]);
    c.option_set = std::stoi(fields[1]);
    c.width = std::stoull(fields[2]);
    c.digests.assign(fields.begin() + 3, fields.end());
    cases.push_back(std::move(c));
  }
  return cases;
}

inline void write_recording(const std::filesystem::path& path, std::string_view header,
                            const std::vector<RecordedCase>& cases) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << header;
  for (const RecordedCase& c : cases) {
    out << escape(c.text) << '\t' << c.option_set << '\t' << c.width;
    for (const std::string& d : c.digests) out << '\t' << d;
    out << '\n';
  }
}

// Compares the recorded digests with `digests_of(case)`, reporting each case
// that differs (at most 20) and the count.
template <class DigestsOf>
void expect_recording(const std::vector<RecordedCase>& cases, const std::vector<std::string>& front_names,
                      DigestsOf&& digests_of) {
  ASSERT_FALSE(cases.empty());
  std::size_t differing = 0;
  for (const RecordedCase& c : cases) {
    const std::vector<std::string> now = digests_of(c);
    if (now == c.digests) continue;
    if (++differing > 20) continue;
    std::ostringstream fronts;
    for (std::size_t k = 0; k < now.size() && k < c.digests.size(); ++k) {
      if (now[k] != c.digests[k]) fronts << ' ' << (k < front_names.size() ? front_names[k] : std::to_string(k));
    }
    ADD_FAILURE() << "text \"" << escape(c.text) << "\" option set " << c.option_set << " width " << c.width
                  << " differs in:" << fronts.str();
  }
  EXPECT_EQ(differing, 0u) << "of " << cases.size() << " cases";
}

}  // namespace orvel::test_support
