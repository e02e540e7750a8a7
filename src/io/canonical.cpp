/*
 * Writes the length-framed records of canonical texts and computes their SHA-256 or 64-bit FNV-1a
 * checksums. The free functions append frames to a string. CanonicalDigest writes the same frames
 * into one fixed heap buffer and feeds that buffer to the chosen hash each time the next write
 * would not fit, so the result equals the checksum of the whole text written in one piece.
 * finish_hex hashes whatever is still buffered before reading the digest, so it comes after the
 * last write.
 */
#include "io/canonical.hpp"

#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "io/sha256.hpp"

namespace orvel::io {

namespace {

// Writes `value` in decimal at `out` (room for 20 digits) and returns the
// end of the digits.
char* write_decimal(char* out, std::uint64_t value) {
  // The largest u64, 18446744073709551615, has exactly 20 digits, so the 20 bytes are always
  // enough.
  auto [end, ec] = std::to_chars(out, out + 20, value);
  (void)ec;  // 20 digits hold every u64
  return end;
}

void append_decimal(std::string& out, std::uint64_t value) {
  char digits[20];
  out.append(digits, write_decimal(digits, value));
}

// FNV-1a XORs the byte in first and multiplies second. The cast to unsigned char keeps bytes above
// 0x7f from sign-extending into the high bits.
void fnv1a64_update(std::uint64_t& hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
}

}  // namespace

void push_len_prefixed(std::string& out, char tag, std::string_view bytes) {
  out.push_back(tag);
  append_decimal(out, bytes.size());
  out.push_back('\n');
  out.append(bytes);
  out.push_back('\n');
}

void push_count_line(std::string& out, char tag, std::uint64_t count) {
  out.push_back(tag);
  append_decimal(out, count);
  out.push_back('\n');
}

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  fnv1a64_update(hash, bytes.data(), bytes.size());
  return hash;
}

std::optional<CanonicalDigest::Algorithm> canonical_algorithm(std::string_view name) {
  if (name == kSha256CanonicalV1) return CanonicalDigest::Algorithm::Sha256;
  if (name == kFnv1a64CanonicalV1) return CanonicalDigest::Algorithm::Fnv1a64;
  return std::nullopt;
}

CanonicalDigest::CanonicalDigest(Algorithm algorithm)
    : algorithm_(algorithm), buffer_(std::make_unique<char[]>(kBufferBytes)) {}

void CanonicalDigest::hash(const char* data, std::size_t size) {
  if (algorithm_ == Algorithm::Sha256) {
    sha256_.update(data, size);
  } else {
    fnv1a64_update(fnv_, data, size);
  }
}

void CanonicalDigest::flush() {
  hash(buffer_.get(), used_);
  used_ = 0;
}

void CanonicalDigest::append(std::string_view bytes) {
  // Written as a subtraction because used_ never exceeds kBufferBytes, so nothing wraps. Example:
  // with used_ = 65000 and 1000 bytes, the buffer is hashed and emptied, and the bytes are then
  // copied to its start.
  if (bytes.size() > kBufferBytes - used_) {
    flush();
    // Too large to gather: hashed where it lies.
    if (bytes.size() > kBufferBytes) {
      hash(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void CanonicalDigest::push_frame(char tag, std::uint64_t number) {
  // Reserving kFrameBytes first lets write_decimal write straight into the buffer with no further
  // bounds check.
  if (kBufferBytes - used_ < kFrameBytes) flush();
  char* out = buffer_.get() + used_;
  *out++ = tag;
  out = write_decimal(out, number);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.get());
}

void CanonicalDigest::push_len_prefixed(char tag, std::string_view bytes) {
  push_frame(tag, bytes.size());
  // The text and its closing line feed in one copy when both fit.
  if (bytes.size() < kBufferBytes - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    buffer_[used_++] = '\n';
    return;
  }
  append(bytes);
  append("\n");
}

void CanonicalDigest::push_count_line(char tag, std::uint64_t count) { push_frame(tag, count); }

void CanonicalDigest::push_entry(std::string_view surface, std::span<const std::string> readings) {
  push_len_prefixed('S', surface);
  push_count_line('R', readings.size());
  for (const std::string& reading : readings) push_len_prefixed('r', reading);
}

void CanonicalDigest::push_entry(std::string_view surface, std::span<const std::string_view> readings) {
  push_len_prefixed('S', surface);
  push_count_line('R', readings.size());
  for (const std::string_view reading : readings) push_len_prefixed('r', reading);
}

// The "{:016x}" format zero-pads to the same 16 digits that fnv1a64_canonical_hex gives.
std::string CanonicalDigest::finish_hex() {
  flush();
  if (algorithm_ == Algorithm::Sha256) return to_lower_hex(sha256_.finish());
  return fmt::format("{:016x}", fnv_);
}

std::string sha256_canonical_hex(std::string_view text) { return to_lower_hex(sha256(text)); }

std::string fnv1a64_canonical_hex(std::string_view text) { return fmt::format("{:016x}", fnv1a64(text)); }

}  // namespace orvel::io
