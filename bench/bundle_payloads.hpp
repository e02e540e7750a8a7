#pragma once
// The dictionaries of the benchmarks come from the bundles in bundles/: the
// bundle's indexed payload file, and, for the benchmarks of the other payload
// forms, YAML text written from it here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::bench {

inline std::filesystem::path bundle_payload(std::string_view bundle) {
  return std::filesystem::path(ORVEL_SOURCE_DIR) / "bundles" / bundle / "payload" / "readings.idx";
}

// A double-quoted YAML scalar; line breaks and control characters are escaped.
inline std::string yaml_quoted(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (s.substr(i, 2) == "\xc2\x85" || s.substr(i, 3) == "\xe2\x80\xa8" || s.substr(i, 3) == "\xe2\x80\xa9") {
      // NEL and the Unicode line and paragraph separators break YAML lines.
      out += s.substr(i, 2) == "\xc2\x85" ? "\\N" : s[i + 2] == '\xa8' ? "\\L" : "\\P";
      i += s.substr(i, 2) == "\xc2\x85" ? 1 : 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

// A YAML payload of the entries (each with .surface and .readings), after
// the header lines (schema version, payload type, ...).
template <class Entries>
std::string payload_yaml(std::string_view header, const Entries& entries) {
  std::string out(header);
  out += "entries:\n";
  for (const auto& e : entries) {
    out += "  - surface: " + yaml_quoted(e.surface) + "\n    readings: [";
    for (std::size_t i = 0; i < e.readings.size(); ++i) out += (i ? ", " : "") + yaml_quoted(e.readings[i]);
    out += "]\n";
  }
  return out;
}

}  // namespace orvel::bench
