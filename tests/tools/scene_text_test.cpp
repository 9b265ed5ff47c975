// Edits of a scene file's text: each case an author's file, one edit, and the exact bytes the
// file holds after it; refusals leave the text alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <variant>

#include "library/PlanEdits.h"
#include "library/SceneLoad.h"
#include "library/SceneText.h"
#include "support/TestSupport.h"

namespace {

using EditSteps = std::function<void(TSceneEdit& edit, const SceneFacts& facts)>;

// The object the reader read under this key.
std::size_t ObjectNamed(const SceneFacts& facts, const std::string& key) {
    const auto& objects = facts.sources.objects;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].key == key) return i;
    ADD_FAILURE() << "no object " << key;
    return 0;
}

// The object's numbers with some of them set, by their place in the value (scene units).
EditSteps Set(std::string key, std::vector<std::pair<std::size_t, double>> changes) {
    return [key, changes](TSceneEdit& edit, const SceneFacts& facts) {
        const std::size_t object = ObjectNamed(facts, key);
        std::vector<double> numbers = ValueNumbers(ObjectNumbersOf(facts, object).value());
        for (const auto& [index, value] : changes) numbers.at(index) = value;
        edit.SetNumbers(object,
                        FromValueNumbers(facts.sources.objects[object].type, numbers).value());
    };
}

EditSteps Delete(std::string key) {
    return
        [key](TSceneEdit& edit, const SceneFacts& facts) { edit.Delete(ObjectNamed(facts, key)); };
}

const TObjectNumbers UnitWall = TWallNumbers{1, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};

EditSteps AddWall() {
    return [](TSceneEdit& edit, const SceneFacts&) { edit.Add(UnitWall); };
}

struct TextCase {
    const char* name;
    std::string before;
    EditSteps edit;
    std::string after;  // the text after the edit; empty when it is refused
};

class SceneTextEdit : public testing::TestWithParam<TextCase> {};

TEST_P(SceneTextEdit, ChangesOnlyWhatTheEditChanges) {
    const TextCase& test = GetParam();
    ScopedTempDir dir;
    const SceneLoad load =
        LoadSceneWithoutGL(dir.Write("s.tvk", test.before), ReaderMessages::Keep);
    ASSERT_FALSE(load.error) << load.error->what();
    TSceneEdit edit(load.Facts());
    test.edit(edit, load.Facts());
    std::shared_ptr<const TSceneRead> readBack;
    const TEditOutcome outcome = edit.Finish(&readBack);
    if (test.after.empty()) {
        ASSERT_TRUE(std::holds_alternative<TEditRefusal>(outcome));
        EXPECT_FALSE(readBack);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TTextChange>(outcome))
        << std::get<TEditRefusal>(outcome).message;
    EXPECT_EQ(Applied(test.before, std::get<TTextChange>(outcome)), test.after);
    // The proof hands on its reading of the text written, and what a drag shows of the edit
    // before it is written is each value as written.
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->ini->Text(), test.after);
    for (std::size_t i = 0; i < load.sources.objects.size(); ++i) {
        const std::string& key = load.sources.objects[i].key;
        const std::optional<std::string> value = edit.ValueOf(i);
        if (value && readBack->ini->KeySpan("Objekty", key)) {
            EXPECT_EQ(*value, readBack->ini->ReadValue("Objekty", key, "")) << key;
        }
    }
}

const std::string Floor = "1 -5 0 -5 5 0 -5 5 0 5 -5 0 5";

// Names that fill [Objekty]'s listing (each name and its zero byte, one zero at the end) to
// two bytes short of its 16384: "o1" and its zero no longer fit.
std::string FullListing() {
    std::string lines;
    for (int i = 0; i < 162; ++i)
        lines += "o" + std::to_string(1000 + i) + std::string(95, 'x') + "=" + Floor + "\n";
    return lines + "o" + std::string(17, 'y') + "=" + Floor + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneTextEdit,
    testing::Values(
        TextCase{"NotesAndIgnoredLinesStay",
                 "; my house\n[Objekty]\n; o9=1 0 0 0 0 0 0 0 0 0 0 0 0\no1=" + Floor +
                     "\nnot a key\n\n",
                 Set("o1", {{1, -4.5}}),
                 "; my house\n[Objekty]\n; o9=1 0 0 0 0 0 0 0 0 0 0 0 0\no1=1 -4.5 0 -5 5 0 -5 5 "
                 "0 5 -5 0 5\nnot a key\n\n"},
        TextCase{"CrLfLinesAddedWithCrLf", "[Objekty]\r\no1=" + Floor + "\r\n\r\n[mA]\r\nID=1\r\n",
                 AddWall(),
                 "[Objekty]\r\no1=" + Floor +
                     "\r\no2=1 0 0 0 1 0 0 1 1 0 0 1 0\r\n\r\n[mA]\r\nID=1\r\n"},
        TextCase{"KeyWrittenTwiceEditsTheOneRead",
                 "[Objekty]\no1=" + Floor + "\no1=" + Floor + "\n", Set("o1", {{2, 0.25}}),
                 "[Objekty]\no1=1 -5 0.25 -5 5 0 -5 5 0 5 -5 0 5\no1=" + Floor + "\n"},
        TextCase{"CapitalisedAndSecondSection",
                 "[OBJEKTY]\nO5=1\no1=" + Floor + "\n[Objekty]\no7=" + Floor + "\n", AddWall(),
                 "[OBJEKTY]\nO5=1\no1=" + Floor +
                     "\no6=1 0 0 0 1 0 0 1 1 0 0 1 0\n[Objekty]\no7=" + Floor + "\n"},
        TextCase{"BlanksAroundEqualsAndInValue",
                 "[Objekty]\n  o1 =  1  -5 0   -5 5 0 -5 5 0 5 -5 0 5  ; note\n",
                 Set("o1", {{4, 6}, {0, 2}}),
                 "[Objekty]\n  o1 =  2  -5 0   -5 6 0 -5 5 0 5 -5 0 5  ; note\n"},
        TextCase{"QuotedValue", "[Objekty]\no1=\"" + Floor + "\"\n", Set("o1", {{12, 4}}),
                 "[Objekty]\no1=\"1 -5 0 -5 5 0 -5 5 0 5 -5 0 4\"\n"},
        TextCase{"LastLineUnendedStaysUnended", "[Objekty]\no1=" + Floor, AddWall(),
                 "[Objekty]\no1=" + Floor + "\no2=1 0 0 0 1 0 0 1 1 0 0 1 0"},
        TextCase{"LastLineEndingInALoneCrKeepsIt", "[Objekty]\r\no1=" + Floor + "\r", AddWall(),
                 "[Objekty]\r\no1=" + Floor + "\r\no2=1 0 0 0 1 0 0 1 1 0 0 1 0\r"},
        TextCase{"DeletedLastLineLeavesTheFileUnended",
                 "[Objekty]\r\no1=" + Floor + "\r\no2=" + Floor, Delete("o2"),
                 "[Objekty]\r\no1=" + Floor},
        TextCase{"DeletedLineGoesWithItsEnding",
                 "[Objekty]\no1=" + Floor + "\no2=" + Floor + "\n; after\n", Delete("o1"),
                 "[Objekty]\no2=" + Floor + "\n; after\n"},
        TextCase{"NumbersLeftOutAreWrittenAsZero", "[Objekty]\no1=1 -5 0 -5", Set("o1", {{6, 2}}),
                 "[Objekty]\no1=1 -5 0 -5 0 0 2"},
        TextCase{"BoxMoveKeepsSizesAndFlags", "[Objekty]\nk1=1 0 0 0 1 1 1 1 1 1 1 0 1.0\n",
                 Set("k1", {{1, 0.5}, {3, -0.1}}),
                 "[Objekty]\nk1=1 0.5 0 -0.1 1 1 1 1 1 1 1 0 1.0\n"},
        TextCase{"ScaledSceneWritesFileUnits",
                 "[Globals]\nMeritko=2\n[Objekty]\no1=" + Floor + "\n",
                 Set("o1", {{1, -3}, {3, -10}}),
                 "[Globals]\nMeritko=2\n[Objekty]\no1=1 -1.5 0 -5 5 0 -5 5 0 5 -5 0 5\n"},
        TextCase{"NextFreeNumberAfterTheHighest",
                 "[Objekty]\nk3=1 0 0 0 1 1 1 1 1 1 1 1 1\no12=" + Floor + "\no2x=5\n", AddWall(),
                 "[Objekty]\nk3=1 0 0 0 1 1 1 1 1 1 1 1 1\no12=" + Floor +
                     "\no2x=5\no13=1 0 0 0 1 0 0 1 1 0 0 1 0\n"},
        TextCase{"MissingSectionIsAdded", "[Globals]\nStart=0 0 0", AddWall(),
                 "[Globals]\nStart=0 0 0\n[Objekty]\no1=1 0 0 0 1 0 0 1 1 0 0 1 0"},
        TextCase{"StartAndYawInPlace", "[Globals]\nStart=0 0.15 4.00\nNatoceni=-10 0\n",
                 [](TSceneEdit& edit, const SceneFacts&) {
                     edit.SetStart({1, 0.15, 4}, 90);
                 },
                 "[Globals]\nStart=1 0.15 4.00\nNatoceni=-10 90\n"},
        TextCase{"StartLeftOutIsAdded", "[Globals]\nMeritko=1\n\n[Objekty]\n",
                 [](TSceneEdit& edit, const SceneFacts&) {
                     edit.SetStart({1, 0, 2}, 45);
                 },
                 "[Globals]\nMeritko=1\nStart=1 0 2\nNatoceni=0 45\n\n[Objekty]\n"},
        TextCase{"RefusedPastTheListingLimit", "[Objekty]\n" + FullListing(), AddWall(), ""},
        TextCase{"ZeroScaleRefusesPlacing", "[Globals]\nMeritko=0\n[Objekty]\n", AddWall(), ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A wall whose value is 2,045 characters, its last corner after a run of blanks: a move that
// lengthens the numbers before it would push that corner past what the reader reads.
std::string LongValueWall() {
    const std::string head = "1 0 0 0 1 0 0 1 2 0 ", tail = "0 2 0";
    return head + std::string(2045 - head.size() - tail.size(), ' ') + tail;
}

// Moves every x of the object by dx (scene units), as an arrow key does.
EditSteps MoveX(std::string key, double dx) {
    return [key, dx](TSceneEdit& edit, const SceneFacts& facts) {
        const std::size_t object = ObjectNamed(facts, key);
        edit.SetNumbers(object, Moved(ObjectNumbersOf(facts, object).value(), {dx, 0, 0}));
    };
}

// Each way an edited text can fail to read back as the edit means it: the edit is refused with
// what the reader would do, and nothing is changed.
struct RefusalCase {
    const char* name;
    std::string text;
    EditSteps edit;
    const char* because;  // a part of the refusal's message
};

class ReadBackRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReadBackRefusal, RefusesWhatWouldReadOtherwise) {
    const RefusalCase& test = GetParam();
    ScopedTempDir dir;
    const SceneLoad load = LoadSceneWithoutGL(dir.Write("s.tvk", test.text), ReaderMessages::Keep);
    ASSERT_FALSE(load.error) << load.error->what();
    TSceneEdit edit(load.Facts());
    test.edit(edit, load.Facts());
    const TEditOutcome outcome = edit.Finish();
    ASSERT_TRUE(std::holds_alternative<TEditRefusal>(outcome)) << "the edit is written";
    EXPECT_NE(std::get<TEditRefusal>(outcome).message.find(test.because), std::string::npos)
        << std::get<TEditRefusal>(outcome).message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackRefusal,
    testing::Values(
        RefusalCase{"ValueLongerThanTheReaderReads", "[Objekty]\no1=" + LongValueWall() + "\n",
                    MoveX("o1", 0.1),
                    "o1's value would be longer than the reader reads (2,047 characters)"},
        RefusalCase{"NewKeyPastTheListingLimit", "[Objekty]\n" + FullListing(), AddWall(),
                    "as many keys as the reader lists (16,384 bytes of names)"},
        RefusalCase{"NumberTheFileCannotHold", "[Globals]\nMeritko=1e-300\n[Objekty]\no1=" + Floor,
                    MoveX("o1", 1e10), "would no longer load"},
        RefusalCase{"DeletedKeyWrittenAgainBelow",
                    "[Objekty]\no1=" + Floor + "\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n", Delete("o1"),
                    "the next one would be read in its place"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The same long wall moved the other way keeps its length: the edit is written.
TEST(ReadBackRefusal, AnEditThatStillFitsIsWritten) {
    ScopedTempDir dir;
    const std::string text = "[Objekty]\no1=" + LongValueWall() + "\n";
    const SceneLoad load = LoadSceneWithoutGL(dir.Write("s.tvk", text), ReaderMessages::Keep);
    TSceneEdit edit(load.Facts());
    MoveX("o1", 1)(edit, load.Facts());
    EXPECT_TRUE(std::holds_alternative<TTextChange>(edit.Finish()));
}

// The listing limit counts names, not objects: the same file with one name shorter takes one.
TEST(SceneTextEdit, ListingLimitIsTheReadersOwn) {
    ScopedTempDir dir;
    std::string text = "[Objekty]\n" + FullListing();
    const std::size_t cut = text.find(std::string(95, 'x'));
    text.erase(cut, 10);
    const SceneLoad load = LoadSceneWithoutGL(dir.Write("s.tvk", text), ReaderMessages::Keep);
    TSceneEdit edit(load.Facts());
    edit.Add(UnitWall);
    EXPECT_TRUE(std::holds_alternative<TTextChange>(edit.Finish()));
}

// A number written for a scaled scene is one the reader scales back to the value wanted, or,
// where no double times the scale gives it, to its neighbour.
TEST(SceneTextEdit, WrittenNumbersReadBackExactly) {
    ScopedTempDir dir;
    for (const double scale : {1.0, 0.1, 3.0, 0.3048}) {
        const std::string text =
            "[Globals]\nMeritko=" + std::to_string(scale) + "\n[Objekty]\no1=" + Floor + "\n";
        const std::string path = dir.Write("s.tvk", text);
        const SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        std::vector<double> numbers = ValueNumbers(ObjectNumbersOf(load.Facts(), 0).value());
        for (std::size_t i = 1; i < numbers.size(); ++i) numbers[i] = 0.1 * double(i) - 0.35;
        TSceneEdit edit(load.Facts());
        edit.SetNumbers(0, FromValueNumbers(TObjectType::Wall, numbers).value());
        dir.Write("s.tvk", Applied(text, std::get<TTextChange>(edit.Finish())).value());
        const SceneLoad again = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        const std::vector<double> read = ValueNumbers(ObjectNumbersOf(again.Facts(), 0).value());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const double wanted = numbers[i];
            EXPECT_LE(std::abs(read[i] - wanted),
                      std::nextafter(std::abs(wanted), 1e9) - std::abs(wanted))
                << "scale " << scale << ", number " << i;
            if (scale == 1.0) {
                EXPECT_EQ(read[i], wanted);
            }
        }
    }
}

TEST(SceneTextEdit, InverseRestoresTheText) {
    const std::string text = "abcdef";
    const TTextChange change{{{1, "b", "XY"}, {4, "e", ""}, {6, "", "!"}}};
    const std::string edited = Applied(text, change).value();
    EXPECT_EQ(edited, "aXYcdf!");
    EXPECT_EQ(Applied(edited, Inverse(change)), text);
    EXPECT_EQ(Applied("aZcdef", change), std::nullopt) << "the bytes removed are not there";
}

}  // namespace
