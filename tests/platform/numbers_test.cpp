// Strict decimal conversion, rounding and the general number format.
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Errors.h"

namespace {

// Restores the separator that the other tests expect.
class SeparatorGuard {
  public:
    explicit SeparatorGuard(char separator) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~SeparatorGuard() { SetDecimalSeparator(previous_); }

  private:
    char previous_;
};

struct DecimalCase {
    const char* token;
    char separator;
    std::optional<double> expected;
};

constexpr auto no = std::nullopt;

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
        EXPECT_EQ(value, c.expected) << "token \"" << c.token << "\" separator " << c.separator;
    }
}

TEST(ParseDecimal, UnderflowKeepsTheSign) {
    const std::optional<double> value = ParseDecimal("-1e-400", '.');
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 0.0);
    EXPECT_TRUE(std::signbit(*value));
}

TEST(ParseDecimal, LongTokensConvert) {
    const std::string digits(100000, '1');
    EXPECT_FALSE(ParseDecimal(digits, '.'));  // about 1E99999: too large
    const std::optional<double> small = ParseDecimal("0." + std::string(100000, '0') + "1", '.');
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, 0.0);
    EXPECT_EQ(ParseDecimal("1." + std::string(100000, '0'), '.'), 1.0);
}

TEST(StrToFloat, UsesTheLocaleSeparatorAndFailsWithTheToken) {
    SeparatorGuard comma(',');
    EXPECT_EQ(StrToFloat("2,5"), 2.5);
    try {
        StrToFloat("2.5x");
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_STREQ(error.what(), "'2.5x' is not a valid floating point value");
    }
    EXPECT_THROW(StrToFloat(""), AppError);
}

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
    EXPECT_EQ(RoundHalfEven(std::nan("")), INT64_MIN);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), INT64_MIN);
    EXPECT_EQ(RoundHalfEven(1e300), INT64_MIN);
}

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

TEST(FormatGeneral, WritesTheLocaleSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(FormatGeneral(-1.25), "-1,25");
    EXPECT_EQ(FormatGeneral(1.5e20), "1,5E20");
}

}  // namespace
