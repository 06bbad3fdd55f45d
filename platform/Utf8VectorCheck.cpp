#include "platform/Utf8VectorCheck.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VUM_UTF8_AVX2 1
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#endif

namespace Qerto::Framework::Managers {

#ifdef VUM_UTF8_AVX2

namespace {

// Each byte is looked up by the high nibble of the byte before it, by that byte's low nibble and
// by its own high nibble; the three sets of faults the pairs could show, and-ed, leave the faults
// the pair does show. A continuation byte two or three bytes after a lead is told apart from a
// stray one by the leads themselves.
constexpr uint8_t TOO_SHORT = 1 << 0;       // a lead, then no continuation byte
constexpr uint8_t TOO_LONG = 1 << 1;        // ASCII, then a continuation byte
constexpr uint8_t OVERLONG_3 = 1 << 2;      // E0 80-9F
constexpr uint8_t TOO_LARGE = 1 << 3;       // F4 90-BF, F5-FF and a continuation byte
constexpr uint8_t SURROGATE = 1 << 4;       // ED A0-BF
constexpr uint8_t OVERLONG_2 = 1 << 5;      // C0-C1 and a continuation byte
constexpr uint8_t TOO_LARGE_1000 = 1 << 6;  // F5-FF 80-8F
constexpr uint8_t OVERLONG_4 = 1 << 6;      // F0 80-8F
constexpr uint8_t TWO_CONTS = 1 << 7;       // two continuation bytes (fine as a third or fourth byte)
constexpr uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

__attribute__((target("avx2"))) __m256i table(const uint8_t (&t)[16]) {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
  return _mm256_broadcastsi128_si256(half);
}

constexpr uint8_t BYTE_1_HIGH[16] = {TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TOO_LONG,
                                     TWO_CONTS,
                                     TWO_CONTS,
                                     TWO_CONTS,
                                     TWO_CONTS,
                                     TOO_SHORT | OVERLONG_2,
                                     TOO_SHORT,
                                     TOO_SHORT | OVERLONG_3 | SURROGATE,
                                     TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4};
constexpr uint8_t BYTE_1_LOW[16] = {CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4,
                                    CARRY | OVERLONG_2,
                                    CARRY,
                                    CARRY,
                                    CARRY | TOO_LARGE,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000,
                                    CARRY | TOO_LARGE | TOO_LARGE_1000};
constexpr uint8_t BYTE_2_HIGH[16] = {TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,
                                     TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE,
                                     TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
                                     TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT,
                                     TOO_SHORT};

// The 32 bytes before those of `input` by `n` (1 to 3), the first ones from `previous`.
template <int N>
__attribute__((target("avx2"))) __m256i before(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

__attribute__((target("avx2,popcnt"))) size_t countTopBits(__m256i bytes) {
  return static_cast<size_t>(_mm_popcnt_u32(static_cast<uint32_t>(_mm256_movemask_epi8(bytes))));
}

struct Chunks {
  __m256i byte1High, byte1Low, byte2High, previous, faults;
  size_t continuations = 0;
  size_t fourByteLeads = 0;

  __attribute__((target("avx2"))) Chunks()
      : byte1High(table(BYTE_1_HIGH)),
        byte1Low(table(BYTE_1_LOW)),
        byte2High(table(BYTE_2_HIGH)),
        previous(_mm256_setzero_si256()),
        faults(_mm256_setzero_si256()) {}

  __attribute__((target("avx2,popcnt"))) void add(__m256i input) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = before<1>(input, previous);
    const __m256i high1 = _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i low1 = _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, nibble));
    const __m256i high2 = _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
    const __m256i pairs = _mm256_and_si256(_mm256_and_si256(high1, low1), high2);
    // Only bytes from E0 (two before) and from F0 (three before) keep their top bit here.
    const __m256i third =
        _mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i expected =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    faults = _mm256_or_si256(faults, _mm256_xor_si256(expected, pairs));
    previous = input;
    // 80-BF are the signed bytes below -64; F0-FF those from -16 to -1.
    continuations += countTopBits(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), input));
    fourByteLeads += countTopBits(_mm256_and_si256(_mm256_cmpgt_epi8(input, _mm256_set1_epi8(-17)), input));
  }

  __attribute__((target("avx2"))) bool wellFormed() const { return _mm256_testz_si256(faults, faults) != 0; }
};

// The top bits of the bytes a JSON string escapes: control characters, quotes and backslashes.
__attribute__((target("avx2"))) uint32_t toEscape(__m256i input) {
  const __m256i controls = _mm256_cmpeq_epi8(_mm256_min_epu8(input, _mm256_set1_epi8(0x1F)), input);
  const __m256i quotes = _mm256_cmpeq_epi8(input, _mm256_set1_epi8('"'));
  const __m256i backslashes = _mm256_cmpeq_epi8(input, _mm256_set1_epi8('\\'));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(controls, quotes), backslashes)));
}

__attribute__((target("avx2,popcnt"))) std::optional<Utf8VectorCheck::Checked> vectorCheck(std::string_view text) {
  Chunks chunks;
  size_t firstToEscape = text.size();
  const auto look = [&firstToEscape](size_t at, uint32_t escaped) {
    if (escaped != 0 && firstToEscape > at) firstToEscape = at + static_cast<size_t>(__builtin_ctz(escaped));
  };
  size_t i = 0;
  for (; text.size() - i >= 32; i += 32) {
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
    chunks.add(input);
    if (firstToEscape == text.size()) look(i, toEscape(input));
  }
  // The last bytes padded with zeros (all zeros when there are none): a sequence cut by the end
  // is then one cut by ASCII.
  alignas(32) char last[32] = {};
  const size_t rest = text.size() - i;
  if (rest > 0) std::memcpy(last, text.data() + i, rest);
  const __m256i input = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
  chunks.add(input);
  look(i, toEscape(input) & static_cast<uint32_t>((uint64_t{1} << rest) - 1));
  if (!chunks.wellFormed()) return std::nullopt;
  return Utf8VectorCheck::Checked{chunks.continuations - chunks.fourByteLeads, firstToEscape};
}

}  // namespace

bool Utf8VectorCheck::available() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

std::optional<Utf8VectorCheck::Checked> Utf8VectorCheck::check(std::string_view text) { return vectorCheck(text); }

#else

bool Utf8VectorCheck::available() { return false; }

std::optional<Utf8VectorCheck::Checked> Utf8VectorCheck::check(std::string_view) { return std::nullopt; }

#endif

}  // namespace Qerto::Framework::Managers
