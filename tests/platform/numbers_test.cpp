// Strict decimal conversion, rounding and the general number format.
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/Errors.h"

namespace {

// Restores the separator that the other tests expect.
class SeparatorGuard {
  public:
    // The old separator is read in the initializer list, before the body replaces it; swapped
    // round, the destructor would put back the test's own separator.
    explicit SeparatorGuard(char separator) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    // Runs however the test body ends, including the early return of a failed ASSERT, so the
    // setting does not leak into later tests.
    ~SeparatorGuard() { SetDecimalSeparator(previous_); }

  private:
    char previous_;
};

// An empty expected means that the token must be refused. The separator goes to ParseDecimal as an
// argument, so these cases leave the global one alone.
struct DecimalCase {
    const char* token;
    char separator;
    std::optional<double> expected;
};

constexpr auto no = std::nullopt;

// A token must be used up to its last character and have a digit in its mantissa: "5." and ".5"
// pass, "." and ".e5" do not. An exponent sign needs digits after it. Too large a value is
// refused, while too small a one becomes zero.
const DecimalCase decimalCases[] = {
    {"0", '.', 0.0},
    {"12", '.', 12.0},
    {"+12", '.', 12.0},
    {"-12.25", '.', -12.25},
    {"5.", '.', 5.0},
    {".5", '.', 0.5},
    {"-.5", '.', -0.5},
    {"1E3", '.', 1000.0},
    {"1e-3", '.', 0.001},
    {"2.5e+2", '.', 250.0},
    {"000123.4500", '.', 123.45},
    {"0,5", ',', 0.5},
    {"-1,5E1", ',', -15.0},
    {"0,5", '.', no},
    {"0.5", ',', no},
    {"1e400", '.', no},  // too large
    {"-1e400", '.', no},
    {"1e-400", '.', 0.0},  // too small: zero
    {"123456e-330", '.', 0.0},
    {"0.0000000001e-320", '.', 0.0},
    {"1e99999999999999999999", '.', no},
    {"0e99999999999999999999", '.', 0.0},
    {"", '.', no},
    {"+", '.', no},
    {"-", '.', no},
    {".", '.', no},
    {"-.", '.', no},
    {"e5", '.', no},
    {".e5", '.', no},
    {"1e", '.', no},
    {"1e+", '.', no},
    {"1e-", '.', no},
    {"1.2.3", '.', no},
    {"1..2", '.', no},
    {"++1", '.', no},
    {"+-1", '.', no},
    {" 1", '.', no},
    {"1 ", '.', no},
    {"1x", '.', no},
    {"inf", '.', no},
    {"-INF", '.', no},
    {"nan", '.', no},
    {"0x1p3", '.', no},
    {"0x10", '.', no},
    {"1e1.5", '.', no},
    {"1d3", '.', no},
    {"\xd9\xa1", '.', no},  // an Arabic-Indic digit is no digit here
};

TEST(ParseDecimal, Table) {
    for (const DecimalCase& c : decimalCases) {
        const std::optional<double> value = ParseDecimal(c.token, c.separator);
        // An empty optional equals only another empty one, so a refused token cannot pass for 0.0.
        // Numbers are compared exactly, but 0.0 equals -0.0, so the table cannot see the sign of a
        // zero.
        EXPECT_EQ(value, c.expected) << "token \"" << c.token << "\" separator " << c.separator;
    }
}

TEST(ParseDecimal, UnderflowKeepsTheSign) {
    const std::optional<double> value = ParseDecimal("-1e-400", '.');
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 0.0);
    // The comparison with 0.0 above holds for either zero; only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(*value));
}

TEST(ParseDecimal, LongTokensConvert) {
    const std::string digits(100000, '1');
    EXPECT_FALSE(ParseDecimal(digits, '.'));  // about 1E99999: too large
    // The 1 stands at decimal place 100001, so the value is 1E-100001, far below the smallest
    // double.
    const std::optional<double> small = ParseDecimal("0." + std::string(100000, '0') + "1", '.');
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, 0.0);
    EXPECT_EQ(ParseDecimal("1." + std::string(100000, '0'), '.'), 1.0);
}

// What from_chars makes of a token spelled with "." and no "+": the correctly rounded value
// that every number must keep, bit for bit, however it is converted.
uint64_t FromCharsBits(std::string_view token) {
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // ASSERT_TRUE works only in functions returning void, so a token that from_chars refuses or
    // reads only in part is reported here and the bits are returned all the same.
    EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
    return std::bit_cast<uint64_t>(value);
}

// Comparing bits also tells -0 from 0. Tokens must not start with "+", which from_chars refuses. A
// failed ASSERT leaves only this helper, not the test that called it.
void ExpectSameBits(std::string_view token) {
    const std::optional<double> value = ParseDecimal(token, '.');
    ASSERT_TRUE(value) << token;
    EXPECT_EQ(std::bit_cast<uint64_t>(*value), FromCharsBits(token)) << token;
}

// Tokens at the edges of a quick exact conversion: the largest exact mantissa and powers of
// ten, one past them, halfway cases, negative zeros and long runs of zeros.
TEST(ParseDecimal, AgreesWithFromCharsOnEdgeTokens) {
    for (const char* token : {"9007199254740992",
                              "9007199254740993",
                              "-9007199254740993",
                              "900719925474099.3",
                              "9007199254740991e-5",
                              "18014398509481985",
                              "1e22",
                              "1e23",
                              "9007199254740993e22",
                              "1e-22",
                              "1e-23",
                              "3e-22",
                              "0.1",
                              "0.2",
                              "0.3",
                              "4.35",
                              "-0.15",
                              "2.675",
                              "0.1e1",
                              "123456789012345678e-5",
                              "1234567890123456789",
                              "12345678901234567890",
                              "-0",
                              "-0.0e5",
                              "-.0",
                              "0.",
                              ".5",
                              "5.",
                              "0000000000000000000000000001.5",
                              "1.0000000000000000000000",
                              "0.000000000000000000000000001",
                              "1e0000000000000000000001",
                              "1e-0000000000000000000022",
                              "17976931348623157e292",
                              "5e-324",
                              "2.2250738585072014e-308",
                              "0.5000000000000000277",
                              "0.50000000000000005551115123125782702118158340454101562"}) {
        // For example, 9007199254740993 is 2^53 + 1, halfway between the doubles 2^53 and 2^53 +
        // 2, and goes to the even one, 9007199254740992. 1e22 is still an exact double, 1e23 is
        // not.
        ExpectSameBits(token);
    }
}

// Random tokens of the shapes scene files hold, and longer: up to 20 digits with the separator
// anywhere or nowhere, a sign now and then, an exponent now and then.
TEST(ParseDecimal, AgreesWithFromCharsOnRandomTokens) {
    // The seed is fixed, so each run tries the same tokens and a failure can be repeated.
    std::mt19937_64 random(20261215);
    // Gives 0 to n - 1; n must be above zero.
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200000; ++round) {
        std::string token = below(4) == 0 ? "-" : "";
        const int digits = 1 + below(20);
        // With 3 digits, below(5) - 1 gives -1 to 3: no separator, one before digit 0, 1 or 2, or
        // one after the last digit.
        const int separatorAt = below(digits + 2) - 1;  // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == separatorAt) token += '.';
            // The first digit is forced to 0 one time in three, which makes leading zeros much
            // more frequent than chance alone would.
            token += static_cast<char>('0' + (d == 0 && below(3) == 0 ? 0 : below(10)));
        }
        // The loop ends at digits - 1, so a separator after the last digit has to be added here.
        if (separatorAt == digits) token += '.';
        // The exponent runs from -30 to 30. With at most 20 digits, a value other than zero stays
        // between about 1E-50 and 1E50, so from_chars never reports it as out of range.
        if (below(3) == 0) token += "e" + std::to_string(below(61) - 30);
        ExpectSameBits(token);
        // Stops at the first token that differs instead of reporting up to 200000 of them.
        if (HasFailure()) return;
    }
}

TEST(ParseDecimal, TakesAPlusAndTheGivenSeparator) {
    // The two spellings differ but name the same decimal number, so correct rounding must give the
    // same double.
    EXPECT_EQ(std::bit_cast<uint64_t>(*ParseDecimal("+0,3e-1", ',')), FromCharsBits("0.03"));
    EXPECT_EQ(std::bit_cast<uint64_t>(*ParseDecimal("-2,675", ',')), FromCharsBits("-2.675"));
    EXPECT_EQ(ParseDecimal("2.675", ','), std::nullopt);
}

TEST(StrToFloat, UsesTheLocaleSeparatorAndFailsWithTheToken) {
    SeparatorGuard comma(',');
    EXPECT_EQ(StrToFloat("2,5"), 2.5);
    try {
        StrToFloat("2.5x");
        // Reached only if nothing was thrown. FAIL returns from the test and throws nothing
        // itself, so the catch below does not see it.
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_STREQ(error.what(), "'2.5x' is not a valid floating point value");
    }
    EXPECT_THROW(StrToFloat(""), AppError);
}

// Ties go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2. Adding 0.5 and rounding down would
// fail on 0.49999999999999994, where the sum is already 1.0, and on 4503599627370497, where it
// becomes 4503599627370498.
TEST(RoundHalfEven, Table) {
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {2.6, 3},
        {-2.6, -3},
        {7.0, 7},
        {4503599627370497.0, 4503599627370497},
        {-9223372036854775808.0, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    }
    // Whatever has no int64_t result gives INT64_MIN, even a large positive value. The result
    // alone therefore cannot be told from a true -2^63.
    EXPECT_EQ(RoundHalfEven(std::nan("")), INT64_MIN);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), INT64_MIN);
    EXPECT_EQ(RoundHalfEven(1e300), INT64_MIN);
}

// At most 15 significant digits are kept, so 0.1 + 0.2 prints as 0.3. Plain notation holds from
// 0.0001 up to 999999999999999; 0.00001 and 1e15 take an exponent, written without "+" or padding.
// Negative zero loses its sign.
TEST(FormatGeneral, Table) {
    SeparatorGuard point('.');
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-2.0, "-2"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-12.75, "-12.75"},
        {100.0, "100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2.5E-7"},
        {1.5e20, "1.5E20"},
        {1e15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {9.9999999999999999, "10"},
        {1e-300, "1E-300"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::nan(""), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), c.expected) << c.value;
    }
}

// The separator is replaced in both notations, plain and with an exponent.
TEST(FormatGeneral, WritesTheLocaleSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(FormatGeneral(-1.25), "-1,25");
    EXPECT_EQ(FormatGeneral(1.5e20), "1,5E20");
}

}  // namespace
