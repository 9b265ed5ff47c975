// The file editor: random edits and their undo give back the author's bytes; edits from
// outside are kept; a file that cannot be written is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>

#include "library/SceneFileEdits.h"
#include "library/SceneLoad.h"
#include "support/TestSupport.h"

namespace {

std::string DemoText() {
    return ReadWholeFile(std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/scene.tvk");
}

// The demo as an author with other habits might write it: CRLF, notes between the lines,
// blanks around "=", a commented-out object, no line ending at the end.
std::string CommentedText() {
    const std::string demo = DemoText();
    std::string text;
    std::size_t line = 0;
    // When the last line has no line ending, end is the text's size and from becomes one more than
    // it, so the test must be "less than", not "not equal".
    for (std::size_t from = 0; from < demo.size();) {
        std::size_t end = demo.find('\n', from);
        if (end == std::string::npos) end = demo.size();
        std::string content = demo.substr(from, end - from);
        from = end + 1;
        const std::size_t equals = content.find('=');
        if ((content.starts_with("o") || content.starts_with("k")) && equals != std::string::npos)
            content.replace(equals, 1, " =  ");
        // Every third line of the demo, blank ones counted, gets a note above it, so notes fall
        // inside sections as well as between them.
        if (++line % 3 == 0) text += "; note " + std::to_string(line) + "\r\n";
        // The commented-out object goes right under the section's heading, where a reader that
        // overlooked the semicolon would take it for the first object.
        if (content == "[Objekty]") content += "\r\n;o99=1 0 0 0 0 0 0 0 0 0 0 0 0";
        text += content + "\r\n";
    }
    // Takes off the last CRLF, which leaves the final line unended. The demo must have at least
    // one line, or the size would wrap below zero.
    text.resize(text.size() - 2);
    return text;
}

// One random step of editing on a load, as the plan makes them: a move, a new wall or box, a
// deletion, a duplicate, a material, the start; with how the file must read once it is written.
struct RandomStep {
    TEditOutcome outcome;
    // Runs only for a step that was written. It outlives RandomEdit, so the functions stored here
    // hold copies of the key and numbers, not references to its locals.
    std::function<void(const SceneFacts& before, const SceneFacts& after)> readsAsMeant;
};

// The numbers an object reads, against those meant: a coordinate of a scaled file may land an
// ulp or so apart.
void ExpectNumbers(const SceneFacts& facts, std::size_t object, const TObjectNumbers& numbers) {
    const std::vector<double> read = ValueNumbers(ObjectNumbersOf(facts, object).value());
    const std::vector<double> meant = ValueNumbers(numbers);
    // The loop below indexes both lists by the length of the first, so a difference in length has
    // to stop here.
    ASSERT_EQ(read.size(), meant.size());
    // The tolerance grows with the number from 1 upward and is fixed below that: 1e-12 for 0.2,
    // 4e-12 for 4.
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i], meant[i], 1e-12 * std::max(1.0, std::abs(meant[i])))
            << facts.sources.objects[object].key << " number " << i;
}

std::size_t ObjectNamed(const SceneFacts& facts, const std::string& key) {
    const auto& objects = facts.sources.objects;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].key == key) return i;
    ADD_FAILURE() << key << " is not read";
    return 0;
}

// Builds one edit from the facts given and pairs its outcome with a check of the file read
// afterwards. The kinds are 0 move, 1 add, 2 delete, 3 duplicate with a shift, 4 move with a new
// material, and 5, the fall-through at the end, the start. The caller has to load the file again
// before the next call, as the edit is made against these facts.
RandomStep RandomEdit(const SceneFacts& facts, std::mt19937& random) {
    std::vector<std::size_t> editable;
    for (std::size_t i = 0; i < facts.sources.objects.size(); ++i)
        if (ObjectNumbersOf(facts, i)) editable.push_back(i);
    // A plain remainder, because the standard fixes the output of mt19937 but not that of its
    // distributions: a seed then gives the same edits with every library.
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    // A multiple of 0.1 from -2 to 2. It can be 0, so a move may change nothing.
    const auto step = [&] { return 0.1 * (pick(41) - 20); };
    TSceneEdit edit(facts);
    // With no object to work on, only adding is possible; the index 0 chosen below is then not
    // used for an edit.
    const int kind = editable.empty() ? 1 : pick(6);
    const std::size_t object =
        editable.empty() ? 0 : editable[std::size_t(pick(int(editable.size())))];
    const std::string key = facts.sources.objects.empty() ? "" : facts.sources.objects[object].key;
    const auto objectCount = [](const SceneFacts& f) { return f.sources.objects.size(); };
    // A new object is read last.
    const auto added = [&](TObjectNumbers numbers) {
        return [numbers, objectCount](const SceneFacts& before, const SceneFacts& after) {
            // Stops before the subtraction below, which would wrap to a huge index if no object
            // were read.
            ASSERT_EQ(objectCount(after), objectCount(before) + 1);
            ExpectNumbers(after, objectCount(after) - 1, numbers);
        };
    };
    if (kind == 0 || kind == 4) {
        TObjectNumbers numbers = ObjectNumbersOf(facts, object).value();
        const double dx = step(), dz = step();
        const auto move = [&](TVertex& corner) {
            corner.x += dx;
            corner.z += dz;
        };
        // A wall moves by all its corners, a box by its origin alone, and y stays as it was in
        // both.
        if (auto* wall = std::get_if<TWallNumbers>(&numbers))
            for (TVertex& corner : wall->corners) move(corner);
        else
            move(std::get<TBoxNumbers>(numbers).origin);
        if (kind == 4)
            SetMaterial(numbers, facts.scene.Materials.empty() ? 1 : facts.scene.Materials[0].ID);
        edit.SetNumbers(object, numbers);
        return {edit.Finish(), [key, numbers](const SceneFacts&, const SceneFacts& after) {
                    ExpectNumbers(after, ObjectNamed(after, key), numbers);
                }};
    }
    if (kind == 1) {
        const double x = step(), z = step();
        const TObjectNumbers numbers =
            pick(2) == 0
                ? TObjectNumbers(
                      TWallNumbers{1, {{{x, 0, z}, {x + 1, 0, z}, {x + 1, 2.5, z}, {x, 2.5, z}}}})
                : TObjectNumbers(TBoxNumbers{2, {x, 0, z}, {1, 0.5, 1}, {1, 1, 1, 1, 1, 1}});
        edit.Add(numbers);
        return {edit.Finish(), added(numbers)};
    }
    if (kind == 2) {
        edit.Delete(object);
        return {edit.Finish(), [objectCount](const SceneFacts& before, const SceneFacts& after) {
                    EXPECT_EQ(objectCount(after) + 1, objectCount(before));
                }};
    }
    if (kind == 3) {
        // The copy is shifted by 0.1 so that it differs from its source: a box moves whole, while
        // a wall has only its first corner pulled aside.
        TObjectNumbers numbers = ObjectNumbersOf(facts, object).value();
        if (auto* wall = std::get_if<TWallNumbers>(&numbers))
            wall->corners[0].x += 0.1;
        else
            std::get<TBoxNumbers>(numbers).origin.x += 0.1;
        edit.Add(numbers);
        return {edit.Finish(), added(numbers)};
    }
    const TVertex start{step(), 0.15, step()};
    const double yaw = 15.0 * pick(24);
    edit.SetStart(start, yaw);
    return {edit.Finish(), [start, yaw](const SceneFacts&, const SceneFacts& after) {
                // The start is compared exactly, without the tolerance that objects get.
                EXPECT_EQ(after.scene.StartPos.x, start.x);
                EXPECT_EQ(after.scene.StartPos.z, start.z);
                EXPECT_EQ(after.scene.StartYaw, yaw);
            }};
}

// The parameter is a function, not its text, so the demo is read when a test runs and not while
// the program starts.
class RandomEdits : public testing::TestWithParam<std::string (*)()> {};

TEST_P(RandomEdits, UndoOfAllGivesBackTheBytes) {
    ScopedTempDir dir;
    const std::string original = GetParam()();
    const std::string path = dir.Write("s.tvk", original);
    // Fixed seeds make a failure repeatable. All four share one file, so each round must end with
    // the original bytes on disk for the next to begin from.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        ASSERT_FALSE(load.error);
        TSceneFileEditor editor(path, std::string(load.ini.Text()));
        int written = 0;
        for (int i = 0; i < 25; ++i) {
            const RandomStep step = RandomEdit(load.Facts(), random);
            const TEditResult result = editor.Apply(load.ini.Text(), step.outcome);
            // Unchanged is a proper result, since a random move can be by 0 in both directions. A
            // refusal or a failed write ends the test.
            ASSERT_TRUE(result.kind == TEditResult::Kind::Written ||
                        result.kind == TEditResult::Kind::Unchanged)
                << result.message;
            // Counts the steps that undo must take back; an unchanged edit leaves none.
            written += result.kind == TEditResult::Kind::Written;
            SceneLoad after = LoadSceneWithoutGL(path, ReaderMessages::Keep);
            ASSERT_FALSE(after.error)
                << "seed " << seed << ", step " << i << ": " << after.error->what();
            // No step is written that reads back otherwise than it meant.
            if (result.kind == TEditResult::Kind::Written) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(i));
                // This has to come before load is replaced below, while it still holds the scene
                // as it was before the step.
                step.readsAsMeant(load.Facts(), after.Facts());
            }
            load = std::move(after);
            // Tells the editor which text the next edit will be based on.
            editor.Read(load.ini.Text());
        }
        const std::string edited = ReadWholeFile(path);
        // If the edits had left the file equal to the original, the undo below would prove
        // nothing.
        ASSERT_NE(edited, original);
        for (int i = 0; i < written; ++i)
            ASSERT_EQ(editor.Undo().kind, TEditResult::Kind::Written) << "undo " << i;
        EXPECT_EQ(editor.Undo().kind, TEditResult::Kind::Refused) << "nothing is left to undo";
        ASSERT_EQ(ReadWholeFile(path), original) << "seed " << seed;
        // The refused undo just above must not have cost any redo step: as many redos as undos
        // have to succeed.
        for (int i = 0; i < written; ++i) ASSERT_EQ(editor.Redo().kind, TEditResult::Kind::Written);
        EXPECT_EQ(ReadWholeFile(path), edited) << "redo of all gives back the edited file";
        while (editor.CanUndo()) editor.Undo();
        ASSERT_EQ(ReadWholeFile(path), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RandomEdits, testing::Values(&DemoText, &CommentedText));

// The editor and a text editor taking turns on one file.
struct EditedScene {
    // Members are initialised in this order and each needs those before it: the path needs the
    // folder and the text, the load needs the file on disk, and the editor needs the path.
    ScopedTempDir dir;
    std::string original = "; walls\n[Objekty]\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n";
    std::string path = dir.Write("s.tvk", original);
    SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
    TSceneFileEditor editor{path, original};

    // Moves the wall's first corner to x.
    TEditResult MoveFirstCorner(double x) {
        TObjectNumbers numbers = ObjectNumbersOf(load.Facts(), 0).value();
        std::get<TWallNumbers>(numbers).corners[0].x = x;
        TSceneEdit edit(load.Facts());
        edit.SetNumbers(0, numbers);
        // Apply gets the text as last loaded, not as it is on disk now, which is how a save made
        // in between shows up as ChangedOnDisk.
        const TEditResult result = editor.Apply(load.ini.Text(), edit.Finish());
        // Loads again whatever the result was, so a second call after a refused one works from the
        // text now on disk.
        load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        return result;
    }
    // Only the load is renewed here. The editor is not told, so a test that wants it to know the
    // newer text calls editor.Read itself.
    void SaveFromOutside(const std::string& text) {
        dir.Write("s.tvk", text);
        load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
    }
};

TEST(SceneFileEditor, EditsFromOutsideAreKept) {
    {  // read by the plan before the undo: the undo moves past the newer text
        EditedScene scene;
        ASSERT_EQ(scene.MoveFirstCorner(0.5).kind, TEditResult::Kind::Written);
        // The new first line is 11 bytes long, so the bytes to restore now lie 11 further on than
        // where the edit wrote them.
        scene.SaveFromOutside("; my walls\n" + ReadWholeFile(scene.path));
        scene.editor.Read(scene.load.ini.Text());
        EXPECT_EQ(scene.editor.Undo().kind, TEditResult::Kind::Written);
        EXPECT_EQ(ReadWholeFile(scene.path), "; my walls\n" + scene.original);
    }
    {  // redo outlives a save elsewhere as undo does
        EditedScene scene;
        ASSERT_EQ(scene.MoveFirstCorner(0.5).kind, TEditResult::Kind::Written);
        const std::string moved = ReadWholeFile(scene.path);
        ASSERT_EQ(scene.editor.Undo().kind, TEditResult::Kind::Written);
        scene.SaveFromOutside("; my walls\n" + scene.original);
        scene.editor.Read(scene.load.ini.Text());
        EXPECT_EQ(scene.editor.Redo().kind, TEditResult::Kind::Written);
        EXPECT_EQ(ReadWholeFile(scene.path), "; my walls\n" + moved);
        EXPECT_EQ(scene.editor.Undo().kind, TEditResult::Kind::Written);
        EXPECT_EQ(ReadWholeFile(scene.path), "; my walls\n" + scene.original);
    }
    {  // saved just before an edit: the edit is not written over it
        EditedScene scene;
        // Written through dir rather than SaveFromOutside, so that the load stays behind the disk.
        scene.dir.Write("s.tvk", scene.original + "; later\n");
        const TEditResult result = scene.MoveFirstCorner(0.5);
        EXPECT_EQ(result.kind, TEditResult::Kind::ChangedOnDisk);
        EXPECT_NE(result.message.find("changed on disk"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(scene.path), scene.original + "; later\n");
        EXPECT_EQ(scene.MoveFirstCorner(0.5).kind, TEditResult::Kind::Written) << "once read";
    }
    {  // the bytes an undo would restore were changed: the author's newer text wins
        EditedScene scene;
        ASSERT_EQ(scene.MoveFirstCorner(0.5).kind, TEditResult::Kind::Written);
        std::string newer = ReadWholeFile(scene.path);
        // The change falls on the very number the undo would put back, so moving the undo along
        // the text can't help.
        newer.replace(newer.find("0.5"), 3, "0.75");
        scene.SaveFromOutside(newer);
        const TEditResult result = scene.editor.Undo();
        EXPECT_EQ(result.kind, TEditResult::Kind::ChangedOnDisk);
        // The failed undo gave up its step, so there is nothing left for a second one.
        EXPECT_EQ(scene.editor.Undo().kind, TEditResult::Kind::Refused);
        EXPECT_EQ(ReadWholeFile(scene.path), newer);
    }
}

TEST(SceneFileEditor, FailedWriteLeavesTheFile) {
    EditedScene scene;
    // Only the scene loses its write permission. Its folder keeps its own, so a temporary file
    // could still be made there, which the count at the end looks for.
    std::filesystem::permissions(scene.path, std::filesystem::perms::owner_read);
    const TEditResult result = scene.MoveFirstCorner(0.5);
    EXPECT_EQ(result.kind, TEditResult::Kind::WriteFailed);
    EXPECT_NE(result.message.find("Permission denied"), std::string::npos) << result.message;
    EXPECT_EQ(ReadWholeFile(scene.path), scene.original);
    EXPECT_FALSE(scene.editor.CanUndo()) << "an edit not written is no step to undo";
    // A directory_iterator leaves out "." and "..", so the one entry expected is the scene itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside it";
}

}  // namespace
