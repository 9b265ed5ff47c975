// The editing session without a window: sequences of pointer and key input on the plan, and the
// bytes the scene file holds after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <variant>

#include "library/EditSession.h"
#include "library/NumberText.h"
#include "support/TestSupport.h"

namespace {

// A ground of 10 by 10 around the origin, wall o1 across it at z -2 from x -1 to 1, wall o2 at
// x 3, and the start at z 4 looking up the plan.
const std::string Scene =
    "[Globals]\nStart=0 0.15 4\nNatoceni=0 0\n"
    "[mA]\nID=1\n[mB]\nID=2\n"
    "[Objekty]\n"
    "oGround=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
    "o1=2 -1 0 -2 1 0 -2 1 2 -2 -1 2 -2\n"
    "o2=2 3 0 -1 3 0 1 3 2 1 3 2 -1\n";

// The tests with a Meritko keep this value too, so an offset of 0.03 scene units is 3 pixels at
// whatever scale the file has.
constexpr double PixelsPerUnit = 100;  // reaches of a few pixels are a few hundredths

// One input of a sequence.
struct Press {
    double x, z;
    // Shift comes before control here, but after it in Move and Release. A third value in braces
    // therefore means shift for a Press and control for a Move: Press{3, 0, true} adds to the
    // selection, Move{0.5, -2, true} leaves the grid.
    bool shift = false, control = false;
};
struct Move {
    double x, z;
    bool control = false, shift = false;
};
struct Release {
    double x, z;
    bool control = false, shift = false;
};
struct Key {
    TEditKey key;
    bool control = false, shift = false;
    // In seconds; it decides whether nudges join into one undo step. Cases that leave it out give
    // all their keys the time 0.
    double time = 0;
    std::string text;
};
// A key that types a character.
Key Typed(const char* character) {
    // The character travels in the text, while Enter, Backspace and Escape have key values of
    // their own.
    return Key{TEditKey::Other, false, false, 0, character};
}
using Input = std::variant<Press, Move, Release, Key>;

// The session on a scene file, loaded again whenever a reply asks, as the plan window does.
struct Editing {
    // The order of these members matters: the folder must exist before path is written into it,
    // and path before the session is opened on it, as members are initialised in the order they
    // are declared.
    ScopedTempDir dir;
    std::string path;
    SceneLoad load;
    TEditSession session;
    // The reply to the latest input. Tests read its flags, and print its message when the file is
    // not as expected.
    TSessionReply last;

    // Writes the text as the scene file, opens the session on it and shows it the scene, so that
    // the first input already has objects to hit.
    explicit Editing(const std::string& text) : path(dir.Write("s.tvk", text)), session(path) {
        Load();
    }
    // Reads the file from disk again and hands its facts to the session. Tests call it themselves
    // after SetField and after writing the file from outside, since those do not go through Do.
    // The fatal check leaves just this function: the test goes on, marked as failed, with the
    // scene shown before.
    void Load() {
        load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        ASSERT_FALSE(load.error) << load.error->what();
        session.ShowScene(load.Facts());
    }
    // The place is in scene units, not the file's; a test with a Meritko multiplies its
    // coordinates before they get here.
    static TPlanPointer Pointer(double x, double z, bool shift, bool control) {
        TPlanPointer pointer;
        pointer.at = {x, z};
        pointer.shift = shift;
        pointer.control = control;
        pointer.pixelsPerUnit = PixelsPerUnit;
        return pointer;
    }
    // Passes one input to the session method of its kind and keeps the reply. The scene is loaded
    // again before the next input, because later inputs build on what earlier ones wrote: after
    // Ctrl+D the Left key has to move the copy, which must be in the scene by then.
    void Do(const Input& input) {
        if (const auto* p = std::get_if<Press>(&input))
            last = session.Press(Pointer(p->x, p->z, p->shift, p->control));
        else if (const auto* m = std::get_if<Move>(&input))
            last = session.DragTo(Pointer(m->x, m->z, m->shift, m->control));
        else if (const auto* r = std::get_if<Release>(&input))
            last = session.Release(Pointer(r->x, r->z, r->shift, r->control));
        else {
            const Key& k = std::get<Key>(input);
            // The session's key takes shift before control, the reverse of the struct Key above,
            // so the two are passed by name and not in the order they are declared.
            last = session.Key({k.key, k.shift, k.control, k.time, k.text});
        }
        if (last.reload) Load();
    }
    void Do(const std::vector<Input>& inputs) {
        for (const Input& input : inputs) Do(input);
    }
    // Read from the disk each time, so the tests compare what was really saved and not what the
    // session believes.
    std::string Text() const { return ReadWholeFile(path); }
};

// The scene with one line replaced.
std::string With(const std::string& from, const std::string& to) {
    std::string text = Scene;
    // The text to replace must occur in Scene: otherwise find gives npos and replace throws
    // std::out_of_range. An empty replacement takes the line out, with its line break when that is
    // part of the text searched for.
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct SequenceCase {
    const char* name;
    std::vector<Input> inputs;
    // The whole file expected, not just the edited line, so a change to any other byte fails the
    // case too.
    std::string after;
};

class EditSequence : public testing::TestWithParam<SequenceCase> {};

// Plays the sequence on a fresh copy of Scene and compares the file. The message of the last reply
// is printed on a mismatch, as it may tell why an edit was refused.
TEST_P(EditSequence, WritesWhatTheInputMeans) {
    Editing editing(Scene);
    editing.Do(GetParam().inputs);
    EXPECT_EQ(editing.Text(), GetParam().after) << editing.last.message;
}

// These two repeat their lines of Scene to the letter, line break included, so With can find them.
// They stand next to each other there, which is why O1 + O2 can be replaced as one piece.
const std::string O1 = "o1=2 -1 0 -2 1 0 -2 1 2 -2 -1 2 -2\n";
const std::string O2 = "o2=2 3 0 -1 3 0 1 3 2 1 3 2 -1\n";

// The grid step is 0.1, and the place of the Release counts, not that of the last Move. In
// DragMovesOnTheGrid the pointer goes from 0, -2 to 1.02, -1.49, a shift of 1.02 and 0.51 that
// becomes 1 and 0.5: x -1 turns into 0 and z -2 into -1.5. A typed 3,7 with Backspace and 5 reads
// as 3.5, so the wall from x -2 ends at 1.5. The start turned from 0, 4 towards 0.8, 4.6 faces
// 126.9 degrees, counted from up the plan through the right.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditSequence,
    testing::Values(
        SequenceCase{"ArrowNudgesTheSelectionOneGridStep",
                     {Press{0, -2}, Release{0, -2}, Key{TEditKey::Right}},
                     With(O1, "o1=2 -0.9 0 -2 1.1 0 -2 1.1 2 -2 -0.9 2 -2\n")},
        SequenceCase{"DragMovesOnTheGrid",
                     {Press{0, -2}, Move{0.5, -2}, Move{1.02, -1.49}, Release{1.02, -1.49}},
                     With(O1, "o1=2 0 0 -1.5 2 0 -1.5 2 2 -1.5 0 2 -1.5\n")},
        SequenceCase{"ControlDragsOffTheGrid",
                     {Press{0, -2}, Move{0.5, -2, true}, Release{0.25, -2, true}},
                     With(O1, "o1=2 -0.75 0 -2 1.25 0 -2 1.25 2 -2 -0.75 2 -2\n")},
        SequenceCase{"ReshapingAnEndMovesItsCornersOnly",
                     {Press{0, -2}, Release{0, -2}, Press{1, -2}, Move{1.5, -2}, Release{2, -3}},
                     With(O1, "o1=2 -1 0 -2 2 0 -3 2 2 -3 -1 2 -2\n")},
        SequenceCase{"WallModeDrawsOnTheFloorUnderTheDrag",
                     {Key{TEditKey::W}, Press{-2, 2}, Move{0, 2}, Release{2, 2}},
                     Scene + "o3=1 -2 0 2 2 0 2 2 2.5 2 -2 2.5 2\n"},
        SequenceCase{"BoxModeDrawsABoxWithEveryFace",
                     {Key{TEditKey::B}, Press{-2, 1}, Move{0, 2}, Release{-1, 2}},
                     Scene + "k1=1 -2 0 1 1 1 2.5 1 1 1 1 1 1\n"},
        SequenceCase{
            "ShiftAddsAndDeleteTakesBoth",
            {Press{0, -2}, Release{0, -2}, Press{3, 0, true}, Release{3, 0}, Key{TEditKey::Delete}},
            With(O1 + O2, "")},
        SequenceCase{"DuplicateIsOneStepAwayAndSelected",
                     {Press{3, 0}, Release{3, 0}, Key{TEditKey::D, true}, Key{TEditKey::Left}},
                     Scene + "o3=2 3 0 -0.9 3 0 1.1 3 2 1.1 3 2 -0.9\n"},
        SequenceCase{"EscCallsOffADrag",
                     {Press{0, -2}, Move{1, -2}, Key{TEditKey::Escape}, Release{1, -2}},
                     Scene},
        SequenceCase{"EscThenClearsTheSelection",
                     {Press{0, -2}, Release{0, -2}, Key{TEditKey::Escape}, Key{TEditKey::Escape},
                      Key{TEditKey::Delete}},
                     Scene},
        SequenceCase{
            "AFloorMovesOnlyOnceSelected",
            {Press{-4, 4}, Move{-3, 4}, Release{-3, 4}, Press{-4, 4}, Release{-4, 4}, Press{-4, 4},
             Move{-3, 4}, Release{-3, 4}},
            With("oGround=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5", "oGround=1 -4 0 -5 6 0 -5 6 0 5 -4 0 5")},
        SequenceCase{"AFrameFromTheGroundSelectsWhatItHoldsWhole",
                     {Press{-4.5, -4.5}, Move{0, 0}, Release{3.5, 1.5}, Key{TEditKey::Delete}},
                     With(O1 + O2, "")},
        SequenceCase{"AFrameWithShiftAdds",
                     {Press{3, 0}, Release{3, 0}, Press{-4.5, -4.5, true}, Move{0, 0},
                      Release{2, 0}, Key{TEditKey::Delete}},
                     With(O1 + O2, "")},
        SequenceCase{"AFrameWithoutShiftSelectsAnew",
                     {Press{3, 0}, Release{3, 0}, Press{-4.5, -4.5}, Move{0, 0}, Release{2, 0},
                      Key{TEditKey::Delete}},
                     With(O1, "")},
        SequenceCase{"ADrawnWallStartsOnAnotherWallsEnd",
                     {Key{TEditKey::W}, Press{1.03, -1.98}, Move{2, -1}, Release{2.01, 0.02}},
                     Scene + "o3=1 1 0 -2 2 0 0 2 2.5 0 1 2.5 -2\n"},
        SequenceCase{"AWallEndsOnAnotherWallsLine",
                     {Key{TEditKey::W}, Press{0, 0}, Move{2, 0}, Release{3.04, 0.33}},
                     Scene + "o3=1 0 0 0 3 0 0.3 3 2.5 0.3 0 2.5 0\n"},
        SequenceCase{"ControlStartsAWallFreelyToThePointersDigits",
                     {Key{TEditKey::W}, Press{1.0312, -1.9788, false, true}, Move{2, -1},
                      Release{2.01, 0.02}},
                     Scene + "o3=1 1.03 0 -1.98 2 0 0 2 2.5 0 1.03 2.5 -1.98\n"},
        SequenceCase{"ShiftHoldsAWallToAnAxis",
                     {Key{TEditKey::W}, Press{-2, 2}, Move{0, 2.3, false, true},
                      Release{1.04, 2.35, false, true}},
                     Scene + "o3=1 -2 0 2 1 0 2 1 2.5 2 -2 2.5 2\n"},
        SequenceCase{"ShiftHoldsAReshapedEndToAnAxisFromTheOther",
                     {Press{0, -2}, Release{0, -2}, Press{1, -2}, Move{1.5, -2.5, false, true},
                      Release{2.02, -2.96, false, true}},
                     With(O1, "o1=2 -1 0 -2 2 0 -2 2 2 -2 -1 2 -2\n")},
        SequenceCase{
            "ATypedLengthDrawsTheWallThatLong",
            {Key{TEditKey::W}, Press{-2, 2}, Move{0, 2}, Typed("3"), Typed(","), Typed("7"),
             Key{TEditKey::Backspace}, Typed("5"), Key{TEditKey::Enter}, Release{0, 2}},
            Scene + "o3=1 -2 0 2 1.5 0 2 1.5 2.5 2 -2 2.5 2\n"},
        SequenceCase{"TypedSidesDrawTheBoxThatBig",
                     {Key{TEditKey::B}, Press{-2, 1}, Move{-1, 2}, Typed("3"), Typed("x"),
                      Typed("4"), Key{TEditKey::Enter}, Release{-1, 2}},
                     Scene + "k1=1 -2 0 1 3 4 2.5 1 1 1 1 1 1\n"},
        SequenceCase{"ControlTurnsTheStartToThePointersDigits",
                     {Press{0, 3.72}, Move{0.8, 4.6, true}, Release{0.8, 4.6, true}},
                     With("Natoceni=0 0", "Natoceni=0 126.9")},
        SequenceCase{"StartDraggedAndTurned",
                     {Press{0, 4}, Move{1, 4}, Release{1, 4.5}, Press{1, 4.22}, Move{1.5, 4.3},
                      Release{2, 4.5}},
                     With("Start=0 0.15 4\nNatoceni=0 0", "Start=1 0.15 4.5\nNatoceni=0 90")},
        SequenceCase{
            "ControlASelectsEverything",
            {Key{TEditKey::A, true}, Key{TEditKey::Delete}},
            "[Globals]\nStart=0 0.15 4\nNatoceni=0 0\n[mA]\nID=1\n[mB]\nID=2\n[Objekty]\n"},
        SequenceCase{"UndoAndRedo",
                     {Press{0, -2}, Release{0, -2}, Key{TEditKey::Delete}, Key{TEditKey::Z, true},
                      Key{TEditKey::Z, true}, Key{TEditKey::Y, true}},
                     With(O1, "")}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// The same edits in a file whose Meritko scales it: the grid, the heights and the typed lengths
// count in the file's numbers, which stay round.
struct ScaledCase {
    const char* name;
    std::vector<Input> inputs;  // in the file's units: the test scales them to the scene's
    // A line beginning with o1= takes the place of O1; any other is expected at the end of the
    // file.
    std::string line;           // the line the edit adds, or changes O1 to
};

// Takes a pair of Meritko and case, so each of the five cases runs at each of the four scales.
class ScaledEdit : public testing::TestWithParam<std::tuple<double, ScaledCase>> {};

// The same expected line serves every scale. At Meritko 2.54 the press at z -2 is sent as -5.08 in
// the scene, and the file must still say round numbers such as -2 and 0.1 steps, not converted
// ones.
TEST_P(ScaledEdit, WritesRoundNumbersInTheFilesUnits) {
    const auto& [meritko, c] = GetParam();
    std::string scene = Scene;
    // The line goes in just before Start=, which keeps it inside [Globals].
    scene.insert(scene.find("Start="), "Meritko=" + ShortestNumber(meritko) + "\n");
    Editing editing(scene);
    // A copy on purpose: the inputs belong to the test's parameter, which is const, and the places
    // are scaled in the copy.
    for (Input input : c.inputs) {
        std::visit(
            [&](auto& in) {
                // A key has no place to scale. The lengths typed with keys stay as they are, since
                // they count in the file's units already.
                if constexpr (!std::is_same_v<std::decay_t<decltype(in)>, Key>) {
                    in.x *= meritko;
                    in.z *= meritko;
                }
            },
            input);
        editing.Do(input);
    }
    // Built from the scaled scene and not from Scene, so the Meritko line has to survive the edit
    // as well. New objects land at the very end because [Objekty] is the last section.
    std::string after = scene;
    if (c.line.starts_with("o1="))
        after.replace(after.find(O1), O1.size(), c.line);
    else
        after += c.line;
    EXPECT_EQ(editing.Text(), after) << editing.last.message;
}

// At 1000 the 0.02 by which the Wall's Release misses z 2 is 20 scene units, or 2000 pixels, so
// the grid has to bring it to 2 and not a reach of a few pixels. The typed 1.3 ends the wall at -2
// + 1.3 = -0.7, and Enter alone finishes it, with no Release. The Box from -2, 1 to -0.7, 2.2 gets
// the sides 1.3 and 1.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledEdit,
    testing::Combine(
        testing::Values(1, 2.54, 0.3, 1000),
        testing::Values(ScaledCase{"Nudge",
                                   {Press{0, -2}, Release{0, -2}, Key{TEditKey::Right}},
                                   "o1=2 -0.9 0 -2 1.1 0 -2 1.1 2 -2 -0.9 2 -2\n"},
                        ScaledCase{"Drag",
                                   {Press{0, -2}, Move{0.5, -2}, Release{1.02, -1.49}},
                                   "o1=2 0 0 -1.5 2 0 -1.5 2 2 -1.5 0 2 -1.5\n"},
                        ScaledCase{
                            "Wall",
                            {Key{TEditKey::W}, Press{-2, 2}, Move{0, 2}, Release{2.01, 2.02}},
                            "o3=1 -2 0 2 2 0 2 2 2.5 2 -2 2.5 2\n"},
                        ScaledCase{"TypedWall",
                                   {Key{TEditKey::W}, Press{-2, 2}, Move{0, 2}, Typed("1"),
                                    Typed("."), Typed("3"), Key{TEditKey::Enter}},
                                   "o3=1 -2 0 2 -0.7 0 2 -0.7 2.5 2 -2 2.5 2\n"},
                        ScaledCase{"Box",
                                   {Key{TEditKey::B}, Press{-2, 1}, Move{0, 2}, Release{-0.7, 2.2}},
                                   "k1=1 -2 0 1 1.3 1.2 2.5 1 1 1 1 1 1\n"})),
    [](const testing::TestParamInfo<std::tuple<double, ScaledCase>>& info) {
        std::string scale = ShortestNumber(std::get<0>(info.param));
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so 2.54
        // becomes 2_54, as in Nudge_Meritko2_54.
        std::replace(scale.begin(), scale.end(), '.', '_');
        return std::string(std::get<1>(info.param).name) + "_Meritko" + scale;
    });

// A point snapped to another wall's end, off the grid, takes that wall's number as the file
// spells it, whatever the scale.
TEST(EditSession, AnEndWinsOverTheGridAndKeepsItsSpelling) {
    for (const double meritko : {1.0, 2.54}) {
        std::string scene = Scene;
        scene.insert(scene.find("Start="), "Meritko=" + ShortestNumber(meritko) + "\n");
        // The end at 1.05 lies off the 0.1 grid, and the trailing zeros would be lost if the
        // number were converted and written anew; both make it visible which value the new wall
        // took.
        const std::string spelled =
            "o1=2 -1.050 0 -2.00 1.050 0 -2.00 1.050 2 -2.00 -1.050 2 -2.00\n";
        scene.replace(scene.find(O1), O1.size(), spelled);
        Editing editing(scene);
        const double m = meritko;
        // The 0.03 and 0.02 are not multiplied by m: they are distances on the screen, 3 and 2
        // pixels from the end of o1 at either scale. The Release is off by hundredths of the
        // file's unit and has no wall's end near it, so the grid rounds it to 2, 0.
        editing.Do({Key{TEditKey::W}, Press{1.05 * m + 0.03, -2 * m + 0.02}, Move{2 * m, -1 * m},
                    Release{2.01 * m, 0.02 * m}});
        EXPECT_EQ(editing.Text(), scene + "o3=1 1.050 0 -2.00 2 0 0 2 2.5 0 1.050 2.5 -2.00\n")
            << "Meritko " << meritko << ": " << editing.last.message;
    }
}

// The inspector's fields: the selection's numbers in the file's units, empty where the objects
// differ; a typed field writes every object selected, as one undo step.
TEST(EditSession, TheInspectorShowsAndSetsTheSelectionsNumbers) {
    std::string scene = Scene;
    scene.insert(scene.find("Start="), "Meritko=2.54\n");
    // A box of known sides, from -2, 1 to -0.7, 2.2 on the plan, to be selected further down.
    scene += "k1=1 -2 0 1 1.3 1.2 2.5 1 1 1 1 1 1\n";
    Editing editing(scene);
    const double m = 2.54;
    // Finds a field by group and name and gives its index, which SetField wants, with its value.
    // It asks for a new inspection at each call, because the fields change with the selection.
    const auto field = [&](const std::string& group, const std::string& name) {
        const TInspection inspection = editing.session.Inspection();
        for (std::size_t i = 0; i < inspection.fields.size(); ++i)
            if (inspection.fields[i].group == group && inspection.fields[i].name == name)
                return std::pair(i, inspection.fields[i].value);
        // The lambda returns a value, so a fatal check is not possible here; a missing field is
        // reported and an empty value returned, and the test goes on.
        ADD_FAILURE() << "no field " << group << " " << name << " for " << inspection.title;
        return std::pair(std::size_t(0), std::optional<double>());
    };

    // With nothing selected the inspector falls back to the start.
    EXPECT_EQ(editing.session.Inspection().title, "the start");
    editing.last = editing.session.SetField(field("angles", "yaw").first, 45);
    editing.Load();
    EXPECT_NE(editing.Text().find("Natoceni=0 45\n"), std::string::npos) << editing.last.message;

    // A click on o1, then one with shift on o2, which leaves both selected. The places are
    // multiplied by m since the pointer works in scene units.
    editing.Do({Press{0, -2 * m}, Release{0, -2 * m}, Press{3 * m, 0, true}, Release{3 * m, 0}});
    const TInspection both = editing.session.Inspection();
    EXPECT_EQ(both.title, "2 objects");
    EXPECT_EQ(both.material, "mB");
    EXPECT_EQ(field("corner 1", "x").second, std::nullopt) << "-1 and 3 differ";
    EXPECT_EQ(field("corner 3", "y").second, 2) << "the file's number, not 5.08";
    // Taken after the yaw was set, so the two undos below have to stop short of that earlier edit.
    const std::string before = editing.Text();
    // Corners 3 and 4 are the upper ones of both walls. Each field set changes o1 and o2 together,
    // and the selection has to last through the reload in between for the second one to reach
    // both.
    for (const auto& corner : {"corner 3", "corner 4"}) {
        editing.last = editing.session.SetField(field(corner, "y").first, 3);
        editing.Load();
    }
    EXPECT_NE(editing.Text().find("o1=2 -1 0 -2 1 0 -2 1 3 -2 -1 3 -2\n"), std::string::npos);
    EXPECT_NE(editing.Text().find("o2=2 3 0 -1 3 0 1 3 3 1 3 3 -1\n"), std::string::npos);
    editing.Do({Key{TEditKey::Z, true}, Key{TEditKey::Z, true}});
    EXPECT_EQ(editing.Text(), before) << "one undo step for each field typed";

    // A click without shift inside the box drops the two walls from the selection.
    editing.Do({Press{-1.5 * m, 1.5 * m}, Release{-1.5 * m, 1.5 * m}});
    EXPECT_EQ(editing.session.Inspection().title, "k1");
    EXPECT_EQ(field("size", "x").second, 1.3);
    editing.last = editing.session.SetField(field("size", "x").first, 2.6);
    editing.Load();
    EXPECT_NE(editing.Text().find("k1=1 -2 0 1 2.6 1.2 2.5"), std::string::npos)
        << editing.last.message;

    // Shift adds o1 to the box that is still selected.
    editing.Do({Press{0, -2 * m, true}, Release{0, -2 * m}});
    EXPECT_TRUE(editing.session.Inspection().fields.empty()) << "a wall and a box share no fields";
}

// What the plan shows by the pointer while dragging, in the file's units.
TEST(EditSession, ReadoutsInTheFilesUnits) {
    std::string scene = Scene;
    scene.insert(scene.find("Start="), "Meritko=2.54\n");
    Editing editing(scene);
    const double m = 2.54;
    // There is no Release, so the drag stays open and the readout can be asked for. From x -2 to 1
    // on the same z the wall is 3 long.
    editing.Do({Key{TEditKey::W}, Press{-2 * m, 2 * m}, Move{1 * m, 2 * m}});
    EXPECT_EQ(editing.session.Readout(), "3 at 0°");
    // Still the same drag, now straight up the plan from z 2 to -1.5: 3.5 long. Angles grow
    // counterclockwise as seen on the plan, so towards smaller z is 90 degrees.
    editing.Do(Move{-2 * m, -1.5 * m});
    EXPECT_EQ(editing.session.Readout(), "3.5 at 90°");
    // A typed length replaces the pointer's, while the direction still comes from the pointer.
    editing.Do(Typed("2"));
    EXPECT_EQ(editing.session.Readout(), "2 at 90°  ·  typed 2: Enter draws it");
    // Escape calls off the open wall first, so that the next Press begins a box and not more of
    // the old drag.
    editing.Do(
        {Key{TEditKey::Escape}, Key{TEditKey::B}, Press{-2 * m, 1 * m}, Move{-0.7 * m, 2.2 * m}});
    EXPECT_EQ(editing.session.Readout(), "1.3 x 1.2");
    // Moved by 0.3 and 0.4, which is 0.5 in a straight line. The move goes down the plan, hence
    // the minus sign on 53.1 degrees.
    editing.Do(
        {Key{TEditKey::Escape}, Key{TEditKey::S}, Press{0, -2 * m}, Move{0.3 * m, -1.6 * m}});
    EXPECT_EQ(editing.session.Readout(), "moved 0.5 at -53.1°");
}

// Nudges less than a second apart are one step of undo, named for what it moved; a pause
// starts the next.
TEST(EditSession, QuickNudgesAreOneUndoStep) {
    Editing editing(Scene);
    // The gaps are 0.5 and 0.7 seconds, yet the last nudge comes 1.2 after the first: the second
    // is counted from the nudge before, not from the start of the row. The next one, at 13, comes
    // 1.8 later and opens a new step.
    editing.Do({Press{0, -2}, Release{0, -2}, Key{TEditKey::Right, false, false, 10},
                Key{TEditKey::Right, false, false, 10.5},
                Key{TEditKey::Right, false, false, 11.2}});
    const std::string nudged = editing.Text();
    EXPECT_EQ(editing.session.StatusText(), "selected: o1  ·  Ctrl+Z: undo move o1");
    editing.Do(Key{TEditKey::Right, false, false, 13});
    editing.Do(Key{TEditKey::Z, true});
    EXPECT_EQ(editing.Text(), nudged) << "the nudge after a pause is a step of its own";
    editing.Do(Key{TEditKey::Z, true});
    EXPECT_EQ(editing.Text(), Scene) << "three quick nudges undone at once";
    EXPECT_EQ(editing.session.StatusText(), "selected: o1  ·  Ctrl+Y: redo move o1");
}

// Esc never ends the editing; Ctrl+Q and Ctrl+W do, and V asks for the scene window.
TEST(EditSession, OnlyControlQAndWEnd) {
    Editing editing(Scene);
    // Q and W stand here without control; plain W picks the wall mode and must not be taken for
    // Ctrl+W.
    for (const Key& key :
         {Key{TEditKey::Escape}, Key{TEditKey::Escape}, Key{TEditKey::Q}, Key{TEditKey::W}}) {
        editing.Do(key);
        EXPECT_FALSE(editing.last.end);
    }
    editing.Do(Key{TEditKey::V});
    EXPECT_TRUE(editing.last.showScene);
    // Both are tried on one session, since asking for the end is just a flag in the reply and the
    // session goes on answering.
    for (const TEditKey key : {TEditKey::Q, TEditKey::W}) {
        editing.Do(Key{key, true});
        EXPECT_TRUE(editing.last.end);
    }
}

// A save from outside lands during a drag: the drag is written on the new text when what it
// dragged reads the same there, and dropped with a word when it does not.
TEST(EditSession, ADragAcrossASaveFromOutside) {
    {
        Editing editing(Scene);
        editing.Do({Press{0, -2}, Move{1, -2}});
        // The note pushes every line down by one, so the Release has to find o1 where it stands
        // now and not at its position from when the drag began.
        const std::string saved = "; a note\n" + Scene;
        editing.dir.Write("s.tvk", saved);
        // Plays the part of the window, which loads the scene again after the file was changed
        // from outside, here with the drag still open.
        editing.Load();
        editing.Do(Release{1, -2});
        EXPECT_EQ(editing.Text(), "; a note\n" + With(O1, "o1=2 0 0 -2 2 0 -2 2 2 -2 0 2 -2\n"));
    }
    {
        Editing editing(Scene);
        editing.Do({Press{0, -2}, Move{1, -2}});
        // The upper corners of o1 go from 2 to 3 in the save, so the drag no longer has the wall
        // it started with.
        const std::string saved = With(O1, "o1=2 -1 0 -2 1 0 -2 1 3 -2 -1 3 -2\n");
        editing.dir.Write("s.tvk", saved);
        editing.Load();
        editing.Do(Release{1, -2});
        // The file stays exactly as it was saved from outside: neither the move nor the old height
        // may be written over it.
        EXPECT_EQ(editing.Text(), saved);
        EXPECT_NE(editing.last.message.find("The drag was dropped: o1 was changed"),
                  std::string::npos)
            << editing.last.message;
    }
}

}  // namespace
