// The decoding workers without a context: results come back in the order the files were
// added, whatever the number of workers and however far they may run ahead, and a pool
// dropped with files still queued stops at once.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "textures/DecodePool.h"
#include "textures/TextureFixtures.h"

namespace {

// Files of every outcome: good in each format, scaled, cut short, not a JPEG, missing.
std::vector<std::string> MixedFiles(const ScopedTempDir& dir) {
    const std::string bmp = WriteBmp({.width = 30, .height = 20}, DistinctPixel);
    std::vector<std::string> files = {
        dir.Write("a.bmp", bmp),
        dir.Write("b.jpg", WriteJpeg({.width = 40, .height = 24}, DistinctPixel)),
        dir.Write("c.tga", WriteTga({.width = 8, .height = 8, .depth = 32}, DistinctPixel)),
        dir.Write("short.bmp", bmp.substr(0, 100)),
        dir.Write("bmp.jpg", bmp),
        dir.folder() + "missing.tga",
    };
    for (int i = 0; i < 10; ++i)
        files.push_back(dir.Write("n" + std::to_string(i) + ".bmp",
                                  WriteBmp({.width = 5 + i, .height = 3 + i}, DistinctPixel)));
    return files;
}

void ExpectSame(const TextureDecode& got, const TextureDecode& expected) {
    ASSERT_EQ(got.message.has_value(), expected.message.has_value());
    if (expected.message) {
        EXPECT_EQ(got.message->text, expected.message->text);
        EXPECT_EQ(got.message->caption, expected.message->caption);
    }
    ASSERT_EQ(got.image.has_value(), expected.image.has_value());
    if (expected.image) {
        EXPECT_EQ(got.image->width, expected.image->width);
        EXPECT_EQ(got.image->height, expected.image->height);
        EXPECT_TRUE(got.image->pixels == expected.image->pixels);
    }
}

TEST(DecodePool, ResultsComeBackInOrderAtAnyNumberOfWorkers) {
    ScopedTempDir dir;
    const std::vector<std::string> files = MixedFiles(dir);
    constexpr int MaxSide = 16;  // small, so that most pictures are scaled on the workers
    std::vector<TextureDecode> serial;
    for (const std::string& file : files) serial.push_back(DecodeTextureBaseLevel(file, MaxSide));
    ASSERT_TRUE(serial[0].image && serial[3].message && serial[5].message);

    for (const auto& [workers, lookahead] : {std::pair{1, 1}, {2, 1}, {4, 2}, {8, 100}}) {
        SCOPED_TRACE(testing::Message() << workers << " workers, " << lookahead << " ahead");
        TextureDecodePool pool(workers, MaxSide, std::size_t(lookahead));
        for (std::size_t i = 0; i < files.size(); ++i) ASSERT_EQ(pool.Add(files[i]), i);
        for (std::size_t i = 0; i < files.size(); ++i) ExpectSame(pool.Take(i), serial[i]);
    }
}

TEST(DecodePool, DroppedWithFilesQueuedItStopsWithoutThem) {
    ScopedTempDir dir;
    const std::vector<std::string> files = MixedFiles(dir);
    {
        TextureDecodePool pool(2, 64, 1);
        for (const std::string& file : files) pool.Add(file);
        EXPECT_TRUE(pool.Take(0).image);
    }  // the workers wait at the lookahead; the destructor must wake and join them
    TextureDecodePool unused(2, 64, 1);  // and one that never started a thread
}

}  // namespace
