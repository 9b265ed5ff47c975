// tarvik-scene view: the watching of a scene's files, and the command run as a user runs it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <filesystem>

#include "ToolRun.h"
#include "View.h"

namespace {

namespace fs = std::filesystem;

constexpr int DeadlineMs = 20000;

struct CountedWatch {
    TSceneWatch watch;
    int changes = 0;
    QElapsedTimer clock;
    std::vector<qint64> changedAt;  // ms on clock

    CountedWatch() {
        clock.start();
        watch.onChange = [this] {
            ++changes;
            changedAt.push_back(clock.elapsed());
        };
    }
    bool WaitForChanges(int count) {
        return QTest::qWaitFor([&] { return changes >= count; }, DeadlineMs);
    }
};

// An editor's save: the new text into a file beside the old, renamed over it.
void SaveByRename(const ScopedTempDir& dir, const std::string& name, const std::string& text) {
    dir.Write(name + ".new", text);
    fs::rename(dir.path() / (name + ".new"), dir.path() / name);
}

TEST(SceneWatch, EachWayOfSavingIsSeen) {
    const struct {
        const char* name;
        std::function<void(const ScopedTempDir&)> save;
    } saves[] = {
        {"written in place", [](const ScopedTempDir& dir) { dir.Write("s.tvk", "[Globals]\n"); }},
        {"renamed over", [](const ScopedTempDir& dir) { SaveByRename(dir, "s.tvk", "[G]\n"); }},
        {"a watched texture that appears",
         [](const ScopedTempDir& dir) { dir.Write("tex/new.bmp", WhiteBmp()); }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        ScopedTempDir dir;
        dir.Write("s.tvk", "");
        fs::create_directories(dir.path() / "tex");
        CountedWatch counted;
        counted.watch.Watch({dir.folder() + "s.tvk", dir.folder() + "tex/new.bmp"});
        save.save(dir);
        EXPECT_TRUE(counted.WaitForChanges(1));
    }
}

// After a rename-over save the new file is the one watched: a second save is seen too.
TEST(SceneWatch, FollowsTheFileThatARenameLeftInPlace) {
    ScopedTempDir dir;
    dir.Write("s.tvk", "");
    CountedWatch counted;
    counted.watch.Watch({dir.folder() + "s.tvk"});
    SaveByRename(dir, "s.tvk", "[A]\n");
    ASSERT_TRUE(counted.WaitForChanges(1));
    dir.Write("s.tvk", "[B]\n");
    EXPECT_TRUE(counted.WaitForChanges(2));
}

// Many writes at once, as an editor that writes in pieces, make one change, reported no
// sooner than the coalescing time after the last write.
TEST(SceneWatch, BurstOfWritesIsOneChange) {
    ScopedTempDir dir;
    dir.Write("s.tvk", "");
    CountedWatch counted;
    counted.watch.Watch({dir.folder() + "s.tvk"});
    for (int i = 0; i < 20; ++i) dir.Write("s.tvk", std::string(std::size_t(i), 'x'));
    const qint64 lastWrite = counted.clock.elapsed();
    ASSERT_TRUE(counted.WaitForChanges(1));
    EXPECT_GE(counted.changedAt[0], lastWrite + CoalesceMs - 5);
    // A later save is a change of its own, and the burst left no second change behind it.
    const qint64 laterSave = counted.clock.elapsed();
    dir.Write("s.tvk", "[C]\n");
    ASSERT_TRUE(counted.WaitForChanges(2));
    EXPECT_GE(counted.changedAt[1], laterSave + CoalesceMs - 5);
}

}  // namespace
