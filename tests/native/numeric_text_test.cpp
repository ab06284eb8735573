/*
 * Tests text::to_number against a hand-picked table, against literal::to_number on generated
 * strings, and under a process locale with a decimal comma. Results are compared with same_bits,
 * so a sign of zero or a NaN must agree as well as the value. Generator produces seeded strings
 * aimed at long digit runs, extreme exponents, halfway points and white space. compare_with_strtod
 * counts every mismatch and requires that more than half the strings convert.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/native/literal/numeric_text_literal.h"
#include "text/numeric_text.h"
#include "tests/native/fixtures.h"

namespace {

using namespace fixtures;

// The smallest positive subnormal double.
const double kMinSub = std::numeric_limits<double>::denorm_min();

// Passes the string's length, so zero bytes inside it are part of the input. kNaN is the value
// returned for text that does not convert.
double convert(const std::string& s) {
  return text::to_number(s.c_str(), s.size(), text::classic_locale(), kNaN);
}

double convert_literal(const std::string& s) {
  return literal::to_number(s.c_str(), s.size(), text::classic_locale(), kNaN);
}

// Quotes the text, with bytes outside printable ASCII shown as \xNN. Example: "12\0" shows as
// "12\x00".
std::string shown(const std::string& s) {
  std::string r;
  for (char byte : s) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 32 && c < 127) {
      r += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      r += hex;
    }
  }
  return "\"" + r + "\"";
}

struct Case {
  std::string text;
  double expected;
  const char* why;
};

// Built once, on the first call. Rows expecting kNaN are strings that must be rejected, since
// convert passes kNaN as the failure value.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"12", 12, ""},
      {"  12", 12, "leading blanks skipped"},
      {"12  ", 12, "trailing blanks allowed"},
      {"\t\n\v\f\r7\r\n", 7, "all six classic white-space bytes"},
      {"12abc", kNaN, "trailing junk"},
      {"12 3", kNaN, "two numbers"},
      {"", kNaN, "empty"},
      {"    ", kNaN, "blanks only"},
      {"1.5", 1.5, ""},
      {"1,5", kNaN, "comma is never a decimal point"},
      {"1 000", kNaN, "no thousands separators"},
      {"+5", 5, ""},
      {"-2.5e-3", -2.5e-3, ""},
      {".5", 0.5, ""},
      {"5.", 5, ""},
      {"1E5", 1e5, ""},
      {"1e+05", 1e5, ""},
      {".", kNaN, "a point is no number"},
      {"+", kNaN, ""},
      {"-", kNaN, ""},
      {"+-5", kNaN, "two signs"},
      {"- 5", kNaN, "blank after the sign"},
      {"1e", kNaN, "1 converts, the e is junk"},
      {"1e+", kNaN, ""},
      {"1d5", kNaN, "no D exponent"},
      {"1e400", kInf, "overflow"},
      {"-1e400", -kInf, ""},
      {"1e-400", 0.0, "underflow to zero"},
      {"1e99999999999999999999", kInf, "exponent beyond 64 bits"},
      {"1e-99999999999999999999", 0.0, ""},
      {"1.7976931348623157e308", DBL_MAX, ""},
      {"1.7976931348623159e308", kInf, "above the last halfway point"},
      {"4.9406564584124654e-324", kMinSub, "smallest subnormal"},
      {"2.4703282292062328e-324", kMinSub, "just above half of it"},
      {"2.2250738585072011e-308", 2.2250738585072009e-308, "largest subnormal"},
      {"9007199254740993", 9007199254740992.0, "tie goes to even"},
      {"9007199254740993.00000000000000000001", 9007199254740994.0, "just above the tie"},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1, "exact decimal of 0.1"},
      {"0x10", 16, "hexadecimal"},
      {"0X1.8P1", 3, ""},
      {"-0x1p-1074", -kMinSub, ""},
      {"0x", kNaN, "0 converts, the x is junk"},
      {"0x1p", kNaN, ""},
      {"00x1", kNaN, ""},
      {"inf", kInf, ""},
      {" -Infinity ", -kInf, ""},
      {"infinit", kNaN, "inf converts, the rest is junk"},
      {"nan", kNaN, ""},
      {"NaN(123)", kNaN, ""},
      {std::string("12\0", 3), kNaN, "a zero byte is a character, not the end"},
      {std::string("1\0 ", 3), kNaN, ""},
      {"\xa0" "7", kNaN, "bytes above 127 are not white space"},
      {"7\xc2\xa0", kNaN, ""},
  };
  return table;
}

TEST(NumericText, Table) {
  for (const Case& c : cases()) {
    const double got = convert(c.text);
    EXPECT_TRUE(same_bits(got, c.expected)) << shown(c.text) << " gave " << got << ", expected "
                                            << c.expected << " (" << c.why << ")";
  }
}

// Negative zero keeps its sign, including -1e-400, which underflows.
TEST(NumericText, SignOfZero) {
  EXPECT_TRUE(std::signbit(convert("-0")));
  EXPECT_TRUE(std::signbit(convert("-0.0e5")));
  EXPECT_TRUE(std::signbit(convert("-1e-400")));
  EXPECT_FALSE(std::signbit(convert("+0")));
}

// The caller's failure value comes back as given, not replaced by a NaN.
TEST(NumericText, NaNIsTheCallersValue) {
  const double marker = -12345.0;
  EXPECT_EQ(text::to_number("abc", 3, text::classic_locale(), marker), marker);
  EXPECT_EQ(text::to_number("", 0, text::classic_locale(), marker), marker);
}

TEST(NumericText, ReadsOnlyItsLength) {
  // "12" followed by junk outside the stated length: the junk is not looked at.
  const char buffer[] = "12\0zz";
  // Length 2 stops before the zero byte, so the bytes after it cannot make the text fail.
  EXPECT_EQ(text::to_number(buffer, 2, text::classic_locale(), kNaN), 12.0);
}

// Strings that exercise the decimal parser where it is hardest: long digit
// runs, exponents at both ends of the range, subnormals, halfway points, and
// everything around a number that may or may not be white space.
class Generator {
 public:
  // Seeded mt19937, so a seed gives the same strings on every run.
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // Three eighths of the strings are plain decimals, one eighth each printed doubles, halfway
  // points, subnormals and near-overflow values, and one eighth junk. Junk is not wrapped in white
  // space.
  std::string next() {
    switch (pick(8)) {
      case 0:
      case 1:
      case 2: return wrap(decimal());
      case 3: return wrap(printed_double());
      case 4: return wrap(halfway());
      case 5: return wrap(subnormal());
      case 6: return wrap(near_overflow());
      default: return junk();
    }
  }

 private:
  // Uniform in 0..n-1, so n must be at least 1.
  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  std::string digits(uint32_t n) {
    std::string s;
    for (uint32_t k = 0; k < n; ++k) s += static_cast<char>('0' + pick(10));
    return s;
  }

  // Minus one time in four, plus one in four, no sign otherwise.
  std::string sign() {
    const uint32_t k = pick(4);
    return k == 0 ? "-" : k == 1 ? "+" : "";
  }

  // A negative exponent always carries a minus and a positive one sometimes a plus. A quarter of
  // exponents get "000" before the digits. Example: -5 becomes "e-5" or "E-0005".
  std::string exponent(int lo, int hi) {
    const int e = std::uniform_int_distribution<int>(lo, hi)(rng_);
    std::string s = pick(2) ? "e" : "E";
    if (e < 0) {
      s += "-";
    } else if (pick(2)) {
      s += "+";
    }
    if (pick(4) == 0) s += "000";  // leading zeros in the exponent
    return s + std::to_string(std::abs(e));
  }

  std::string decimal() {
    std::string s = sign();
    if (pick(5) == 0) s += std::string(pick(5), '0');
    s += digits(pick(26));
    if (pick(2)) s += "." + digits(pick(26));
    if (s.find_first_of("0123456789") == std::string::npos) s += digits(1 + pick(3));
    if (pick(2)) s += exponent(-340, 320);
    return s;
  }

  double random_double() {
    // 64 random bits read as a double. Infinities and NaNs become 1.0, so only finite values are
    // printed.
    uint64_t bits = (static_cast<uint64_t>(rng_()) << 32) | rng_();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return std::isfinite(d) ? d : 1.0;
  }

  std::string printed(long double v) {
    // Precisions from 15 digits up to 800, far past the exact expansion of most doubles. The
    // 1024-byte buffer holds 800 digits plus the sign, point and exponent.
    static const int kPrecisions[] = {15, 16, 17, 18, 20, 25, 40, 60, 120, 800};
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%.*Le", kPrecisions[pick(10)], v);
    return buf;
  }

  std::string printed_double() { return printed(random_double()); }

  // The midpoint of two neighbouring doubles, exact in long double.
  std::string halfway() {
    const double d = std::fabs(random_double());
    const double up = std::nextafter(d, kInf);
    // Above DBL_MAX there is no neighbouring double, so d itself is printed.
    if (!std::isfinite(up)) return printed(d);
    return printed((static_cast<long double>(d) + up) / 2);
  }

  std::string subnormal() {
    // Masking to the 52 fraction bits leaves the exponent and sign bits zero, giving a positive
    // subnormal or zero.
    const uint64_t bits = ((static_cast<uint64_t>(rng_()) << 32) | rng_()) & ((uint64_t(1) << 52) - 1);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (pick(2)) return printed(d);
    return sign() + digits(1 + pick(20)) + exponent(-345, -300);
  }

  std::string near_overflow() {
    // The double below DBL_MAX, sometimes raised by 1e292 in double arithmetic, or a short
    // mantissa with an exponent from 300 to 320.
    if (pick(2)) return printed(std::nextafter(DBL_MAX, 0.0) + (pick(2) ? 0.0 : 1e292));
    return sign() + "1." + digits(pick(20)) + exponent(300, 320);
  }

  std::string junk() {
    // Characters that appear in numbers and keywords. sizeof - 1 leaves out the terminating zero,
    // and lengths 0 to 11 include the empty string.
    static const char kAlphabet[] = "0123456789+-.eExXpPinfatyINFATY ()\t,_dD";
    std::string s;
    const uint32_t n = pick(12);
    for (uint32_t k = 0; k < n; ++k) s += kAlphabet[pick(sizeof kAlphabet - 1)];
    return s;
  }

  std::string white() {
    static const char kSpace[] = " \t\n\v\f\r";
    std::string s;
    // A quarter of the time 1 to 3 white-space bytes, otherwise none.
    const uint32_t n = pick(4) == 0 ? 1 + pick(3) : 0;
    for (uint32_t k = 0; k < n; ++k) s += kSpace[pick(6)];
    return s;
  }

  std::string wrap(const std::string& core) {
    std::string s = white() + core + white();
    // One wrapped string in 16 ends in 'x' or byte 0xb5, which both conversions must reject.
    if (pick(16) == 0) s += static_cast<char>(pick(2) ? 'x' : '\xb5');
    return s;
  }

  std::mt19937 rng_;
};

// Generated in the "C" locale: the printed doubles come from snprintf, which
// writes the locale's decimal mark.
std::vector<std::string> generate(uint32_t seed, int count) {
  Generator gen(seed);
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) out.push_back(gen.next());
  return out;
}

// fast is the library and slow is the literal version. Every mismatch is counted, but only the
// first 20 are printed.
void compare_with_strtod(const std::vector<std::string>& strings) {
  size_t converted = 0;
  int mismatches = 0;
  for (const std::string& s : strings) {
    const double fast = convert(s);
    const double slow = convert_literal(s);
    // Counts the strings the literal version accepts, for the proportion check below.
    if (!std::isnan(slow)) ++converted;
    if (!same_bits(fast, slow)) {
      if (++mismatches <= 20) ADD_FAILURE() << shown(s) << ": fast " << fast << ", strtod " << slow;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Most generated strings are numbers, so the comparison is about values,
  // not about agreeing on NaN.
  EXPECT_GT(converted, strings.size() / 2);
}

TEST(NumericText, SameDoubleAsStrtodOnGeneratedStrings) {
  compare_with_strtod(generate(20261211, 1000000));
}

TEST(NumericText, IndependentOfTheProcessLocale) {
  const std::vector<std::string> strings = generate(7, 100000);
  // Querying with nullptr changes nothing. The name is copied because a later setlocale call may
  // overwrite the returned text.
  const char* had = std::setlocale(LC_ALL, nullptr);
  const std::string previous = had != nullptr ? had : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing; scripts/setup generates it";
  // The locale really is in force: plain strtod now reads a decimal comma.
  EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);

  EXPECT_EQ(convert("1.5"), 1.5);
  // The library still rejects a decimal comma in this locale.
  EXPECT_TRUE(std::isnan(convert("1,5")));
  EXPECT_EQ(convert(" -2.5e1 "), -25.0);
  EXPECT_EQ(convert("0x1.8p1"), 3.0);  // strtod_l's path, which also reads a point
  EXPECT_EQ(convert("-inf"), -kInf);
  // These strings were generated before the switch, so their printed doubles use a point.
  compare_with_strtod(strings);

  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
