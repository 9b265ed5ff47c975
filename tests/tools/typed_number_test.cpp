// Numbers typed into the editor's fields: "." and the locale's separator alike, under the C
// locale and a Czech one (decimal comma, no system locale needed).
#include <gtest/gtest.h>

#include "library/TypedNumber.h"

namespace {

constexpr TNumberRange Field{-1000, 1000, 3};

TEST(TypedNumber, ReadsEitherDecimalSeparatorUnderEachLocale) {
    const struct {
        const char* typed;
        QValidator::State state;
        double value;
    } cases[] = {
        {"0.5", QValidator::Acceptable, 0.5},
        {"0,5", QValidator::Acceptable, 0.5},
        {" -2,25 ", QValidator::Acceptable, -2.25},
        {"+7", QValidator::Acceptable, 7},
        {",5", QValidator::Acceptable, 0.5},
        {"3.", QValidator::Acceptable, 3},
        {"0.125", QValidator::Acceptable, 0.125},
        // On the way to a number.
        {"", QValidator::Intermediate, 0},
        {"-", QValidator::Intermediate, 0},
        {",", QValidator::Intermediate, 0},
        {"1500", QValidator::Intermediate, 1500},  // out of the range
        // Never a number, however typed on.
        {"0.1250", QValidator::Invalid, 0},   // more decimals than the field shows
        {"1,000.5", QValidator::Invalid, 0},  // no group separators
        {"1.5.", QValidator::Invalid, 0},
        {"1e3", QValidator::Invalid, 0},
        {"abc", QValidator::Invalid, 0},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Czech, QLocale::CzechRepublic)}) {
        ASSERT_TRUE(locale == QLocale::c() || locale.decimalPoint() == ",")
            << "a Czech locale writes a decimal comma";
        for (const auto& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " \"" + c.typed + "\"");
            const TTypedNumber read = ReadTypedNumber(c.typed, locale, Field);
            EXPECT_EQ(read.state, c.state);
            if (read.state != QValidator::Invalid) {
                EXPECT_DOUBLE_EQ(read.value, c.value);
            }
        }
    }
}

// A locale's own digits and signs: what its fields show reads back.
TEST(TypedNumber, ReadsWhatTheLocaleWrites) {
    for (const QLocale& locale :
         {QLocale(QLocale::Czech, QLocale::CzechRepublic), QLocale(QLocale::Swedish),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        for (const double value : {-12.5, 0.125, 999.0}) {
            QLocale shown = locale;
            shown.setNumberOptions(QLocale::OmitGroupSeparator);
            const TTypedNumber read = ReadTypedNumber(shown.toString(value, 'f', 3), locale, Field);
            EXPECT_EQ(read.state, QValidator::Acceptable)
                << shown.toString(value, 'f', 3).toStdString();
            EXPECT_DOUBLE_EQ(read.value, value);
        }
    }
}

}  // namespace
