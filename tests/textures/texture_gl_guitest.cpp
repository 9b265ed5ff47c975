// The texture loader against a real Mesa context: what reaches the texture object (read back
// with glGetTexImage), the base level against the one gluBuild2DMipmaps makes, the demo scene
// drawn as before, alpha in a blended picture, and the message boxes of unusable files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "scene/SceneReader.h"
#include "scene/Walker.h"
#include "scene/uScena.h"
#include "support/GLTestWindow.h"
#include "support/TestSupport.h"
#include "textures/BaseLevel.h"
#include "textures/GluReference.h"
#include "textures/SceneTextures.h"
#include "textures/TextureFixtures.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"

namespace {

// Opens a window with its GL context for each test, so texture names and GL state do not carry
// over between them. TexImage is public and static because LoadFiles, outside the fixture, calls
// it too.
class TextureGLTest : public testing::Test {
  public:
    static constexpr int Size = 64;

    // A fatal failure in SetUp keeps the test body from running, so no GL call is made without a
    // context.
    void SetUp() override { ASSERT_TRUE(gl_.Open(20, 20, Size)); }

    // Level 0 of the texture as RGBA, bottom row first.
    static std::vector<Rgba> TexImage(GLuint texture, int& width, int& height) {
        // The texture stays bound on return. BaseLevelIsTheOneGluBuildsWithinOnePerChannel relies
        // on that when it asks about level 1 after the last readback.
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<Rgba> texels(std::size_t(width) * std::size_t(height));
        // With an alignment of 8, rows of an odd width would be padded and the readback would run
        // past the end of texels.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    ScopedTempDir dir_;
    GLTestWindow gl_;
};

TEST_F(TextureGLTest, EveryFormatArrivesBottomRowFirstInRedGreenBlueOrder) {
    // width and height are those of the texture expected, not of the file's header: "down.BMP" has
    // height -2, its rows stored top first, and gives 2. Without alpha set, 255 is expected
    // whatever the picture holds.
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        bool lossy;
        bool alpha;
    };
    // Sides are powers of two, so nothing is scaled and each texel can be compared with the pixel
    // it came from.
    const Case cases[] = {
        {"wall.bmp", WriteBmp({.width = 2, .height = 4}, DistinctPixel), 2, 4, false, false},
        {"down.BMP", WriteBmp({.width = 4, .height = -2}, DistinctPixel), 4, 2, false, false},
        {"wide.bmp", WriteBmp({.width = 4, .height = 2, .bits = 32}, DistinctPixel), 4, 2, false,
         false},
        // Rows of 6 bytes: uploaded with an alignment of 1, so row 2 starts at byte 6.
        {"narrow.tga", WriteTga({.width = 2, .height = 4}, DistinctPixel), 2, 4, false, false},
        {"top.tga",
         WriteTga({.width = 4, .height = 2, .idLength = 3, .topLeftOrigin = true}, DistinctPixel),
         4, 2, false, false},
        {"glass.tga", WriteTga({.width = 4, .height = 2, .depth = 32}, DistinctPixel), 4, 2, false,
         true},
        {"floor.jpg", WriteJpeg({.width = 16, .height = 16, .fullChroma = true}, Quadrants(16, 16)),
         16, 16, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t texture = 0;
        TextureFromFile(dir_.Write(c.name, c.file), texture);
        ASSERT_NE(texture, 0u);
        int width = 0, height = 0;
        const std::vector<Rgba> texels = TexImage(texture, width, height);
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        // The flat areas of Quadrants survive JPEG within the tolerance. The explicit Picture
        // gives both arms of the conditional one type.
        const Picture picture = c.lossy ? Quadrants(c.width, c.height) : Picture(DistinctPixel);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Rgba expected = picture(x, y);
                if (!c.alpha) expected.a = 255;
                const Rgba got = texels[std::size_t(y * width + x)];
                const int tolerance = c.lossy ? 8 : 0;
                EXPECT_NEAR(got.r, expected.r, tolerance) << x << "," << y;
                EXPECT_NEAR(got.g, expected.g, tolerance) << x << "," << y;
                EXPECT_NEAR(got.b, expected.b, tolerance) << x << "," << y;
                // Exact even for the JPEG: the format has no alpha, so 255 does not come from
                // lossy data.
                EXPECT_EQ(got.a, expected.a) << x << "," << y;
            }
        }
        // The narrow rows need an alignment of 1 during upload, but the loader has to put back
        // GL's default of 4. Otherwise later uploads of padded rows would be read skewed.
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(TextureGLTest, SidesThatAreNoPowerOfTwoAreScaledAndLoad) {
    uint32_t texture = 0;
    TextureFromFile(
        dir_.Write("odd.bmp", WriteBmp({.width = 100, .height = 60}, Quadrants(100, 60))), texture);
    ASSERT_NE(texture, 0u);
    int width = 0, height = 0;
    const std::vector<Rgba> texels = TexImage(texture, width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // A power of two has one bit set: 64 & 63 is 0, while 100 & 99 is 96. Zero would pass as well,
    // which is why both sides are first checked to be positive.
    EXPECT_EQ(width & (width - 1), 0);
    EXPECT_EQ(height & (height - 1), 0);
    // Exact despite the scaling: the corner texels lie deep inside flat quarters, where averaging
    // equal colours changes nothing.
    EXPECT_EQ(texels.front(), (Rgba{255, 0, 0, 255}));  // bottom-left stays red
    EXPECT_EQ(texels.back(), (Rgba{255, 255, 255, 255}));
}

// Pixels no filter can smooth over: neighbours differ in every channel.
TextureImage NoiseImage(int width, int height, int components, int alignment) {
    TextureImage image{width, height, components, alignment, {}};
    // Sized by the stride, so any padding is filled with noise too, and a filter that took padding
    // for pixels would show up.
    image.pixels.resize(image.RowStride() * std::size_t(height));
    // The seed depends on the size alone, so a failing case repeats exactly. For 7 x 5 it is 12345
    // + 222 = 12567.
    uint32_t state = 12345u + uint32_t(width * 31 + height);
    for (uint8_t& byte : image.pixels) {
        // A linear congruential generator; unsigned arithmetic wraps at 32 bits by definition. The
        // top byte is used because the low bits repeat quickly: with an odd factor and an odd
        // increment, the lowest just alternates.
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    return image;
}

// The largest gap in one channel, so the limit of 1 in ExpectAgreesWithGlu holds for each channel
// separately.
int WorstDifference(const Rgba& a, const Rgba& b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// GLU's mipmap builder has two faults on scaled pictures, where its level may not agree:
//  - a picture whose height stays (a power of two already) while its width is scaled gets a
//    top row of zeros: the box of the last row is clamped into the row below and weighs 0;
//  - a scaled RGB level whose rows are 3 or 6 bytes long is made with packed rows but loaded
//    at the caller's row alignment (4 where the picture's rows are padded), so row y is read from
//    byte 4 y of the packed level (and the last rows past its end).
// Our level is the sound one; these checks show that GLU's is ours read in those faulty ways.
void ExpectAgreesWithGlu(const TextureImage& image, const std::vector<Rgba>& ours,
                         const std::vector<Rgba>& glu, TextureSize size) {
    const bool scaled = size != TextureSize{image.width, image.height};
    const bool zeroTopRow = scaled && image.height == size.height && image.width != size.width;
    // Scaled widths are powers of two, so only 1 and 2 qualify, with rows of 3 and 6 bytes; from 4
    // on, width * 3 divides by 4 and packed rows equal aligned ones.
    const bool skewedRows =
        scaled && image.components == 3 && size.width * 3 % 4 != 0 && image.rowAlignment == 4;
    std::vector<uint8_t> packed;  // our level's components, rows packed
    for (const Rgba& t : ours) packed.insert(packed.end(), {t.r, t.g, t.b});
    // Rounds the row up to a multiple of 4: 3 bytes become 4, 6 become 8.
    const std::size_t skewedStride = std::size_t(size.width * 3 + 3) / 4 * 4;

    int worst = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const Rgba theirs = glu[std::size_t(y * size.width + x)];
            Rgba expected = ours[std::size_t(y * size.width + x)];
            if (zeroTopRow && y == size.height - 1) {
                // Such a row reads back as zeros. Alpha is 0 only when the texture has an alpha
                // channel; an RGB texture gives 255 there.
                EXPECT_EQ(theirs,
                          (Rgba{0, 0, 0, image.components == 4 ? uint8_t(0) : uint8_t(255)}));
                continue;
            }
            if (skewedRows) {
                // For a level 1 wide, row 2 is taken from byte 8, while it really starts at byte
                // 6. The expected colour is therefore the blue of row 2 followed by the red and
                // green of row 3.
                const std::size_t at = std::size_t(y) * skewedStride + std::size_t(x) * 3;
                // For a level of 1 x 128 packed holds 384 bytes, so rows 96 to 127 have nothing to
                // be compared with and are skipped.
                if (at + 3 > packed.size()) continue;  // GLU read past its level's end
                expected = {packed[at], packed[at + 1], packed[at + 2], 255};
            }
            worst = std::max(worst, WorstDifference(expected, theirs));
        }
    }
    // One step of difference is left for rounding.
    EXPECT_LE(worst, 1);
}

TEST_F(TextureGLTest, BaseLevelIsTheOneGluBuildsWithinOnePerChannel) {
    const int max = DriverMaxTextureSide();
    ASSERT_GE(max, 64);
    struct Case {
        int width, height, components, alignment;
    };
    // Each size takes a different path through the choice of level. With a limit of 8192 the last
    // one is 12288 wide: it rounds up to 16384 and is halved to 8192, and the height goes from 3
    // to 4 and then to 2.
    const Case cases[] = {
        {64, 32, 3, 4},
        {16, 16, 4, 4},  // powers of two go up unscaled
        {7, 5, 3, 4},
        {5, 9, 3, 1},
        {13, 3, 4, 4},  // odd widths, padded or not
        {100, 60, 3, 4},
        {96, 95, 4, 4},
        {300, 200, 3, 4},  // scaled up and down
        {100, 64, 3, 4},   // the width alone scaled
        {1, 100, 3, 4},
        {1, 100, 4, 4},
        {100, 1, 4, 4},
        {1, 3, 3, 1},              // strips
        {2 * max, 2, 3, 4},        // over the limit: both halved
        {max + max / 2, 3, 4, 4},  // rounded up past it, then halved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.components
                                        << ", rows aligned to " << c.alignment);
        const TextureImage image = NoiseImage(c.width, c.height, c.components, c.alignment);
        int gluWidth = 0, gluHeight = 0, ourWidth = 0, ourHeight = 0;
        const std::vector<Rgba> glu = TexImage(GluMipmappedTexture(image), gluWidth, gluHeight);
        // Has to be read back after GLU's texture, as the level 1 query below looks at whichever
        // texture was bound last.
        const std::vector<Rgba> ours = TexImage(MakeTexture(image), ourWidth, ourHeight);
        const TextureSize size{ourWidth, ourHeight};
        // Fatal, because ExpectAgreesWithGlu indexes both levels with this one size.
        ASSERT_EQ(size, (TextureSize{gluWidth, gluHeight}));
        EXPECT_EQ(size, BaseLevelSize(c.width, c.height, max));
        ExpectAgreesWithGlu(image, ours, glu, size);
        // Starts at -1 so that 0 can only be GL's answer; a level that was never specified has
        // width 0.
        GLint levelOne = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
        EXPECT_EQ(levelOne, 0) << "our texture holds its base level alone";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The demo scene from its start, drawn into the test window and read back.
// `load` runs the scene's reading with the texture loader under test.
using SceneRead = std::function<void(const TextureLoader&)>;
// Control passes back and forth: DemoFrame calls load, load calls the function it is given with a
// loader of its choice, and that reads the scene into the local variable. A caller can thus wrap
// the whole reading, as SceneTextures does, while all the drawing stays the same.
std::vector<uint8_t> DemoFrame(const std::function<void(const SceneRead&)>& load, int size) {
    const std::string assets = std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/";
    // The folder is a process-wide setting, so it is put back as soon as the reading is over.
    const std::string previousFolder = ExecutableFolder();
    SetExecutableFolder(assets);
    TScene scene;
    load([&](const TextureLoader& loader) { LoadScene(scene, assets + "scene.tvk", loader); });
    SetExecutableFolder(previousFolder);
    SetFixedGLState();
    // Comes after load has returned: a batched load may fill in the materials' texture names only
    // when its batch is finished.
    CompileScene(scene);
    SetProjection(size, size);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderFrame(WalkerAtStart(scene, 0), scene);
    glFinish();
    std::vector<uint8_t> frame(std::size_t(size * size * 4));
    // The buffers are not swapped, so the finished frame is still in the back buffer.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

TEST_F(TextureGLTest, DemoSceneLooksAsWithGluMipmaps) {
    // Takes the same decoded pixels as the loader under test, so a difference between the frames
    // can only come from how the texture is made. A file without an image leaves the name
    // untouched.
    const TextureLoader gluLoader = [](const std::string& fileName, uint32_t& texture) {
        const TextureDecode decoded = DecodeTextureFile(fileName);
        if (decoded.image) texture = GluMipmappedTexture(*decoded.image);
    };
    const std::vector<uint8_t> before =
        DemoFrame([&](const SceneRead& read) { read(gluLoader); }, Size);
    const std::vector<uint8_t> after =
        DemoFrame([](const SceneRead& read) { read(TextureFromFile); }, Size);
    // The temporary SceneTextures is gone, without a Keep, before the frame is drawn. The frames
    // can only match if its textures outlive it.
    const std::vector<uint8_t> batched =
        DemoFrame([](const SceneRead& read) { SceneTextures().Load(read); }, Size);
    // Compared inside EXPECT_TRUE so that a failure does not print vectors of 16384 bytes.
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(before == batched);
    // Three blank frames would be equal too; counting distinct colours rules that out.
    std::set<std::array<uint8_t, 4>> colours;
    for (std::size_t i = 0; i + 3 < after.size(); i += 4)
        colours.insert({after[i], after[i + 1], after[i + 2], after[i + 3]});
    EXPECT_GT(colours.size(), 50u) << "the frame shows the textured scene";
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}

// What loading a list of files left: the names in order, each texture's level 0 and the boxes.
struct Loaded {
    // Both lists are parallel to the files. A name of 0 means no texture was made, and its entry
    // in texels stays empty.
    std::vector<uint32_t> names;
    std::vector<std::vector<Rgba>> texels;
    std::vector<MessageBoxCall> boxes;
};

template <typename LoadAll>
Loaded LoadFiles(const std::vector<std::string>& files, LoadAll loadAll) {
    Loaded loaded;
    MessageRecorder boxes;
    // The vector gets its full size before loadAll runs. Loaders hold references to its elements
    // until a batch is finished, so it must not grow in between.
    loaded.names.assign(files.size(), 0);
    loadAll(loaded.names);
    loaded.boxes = boxes.calls;
    for (const uint32_t name : loaded.names) {
        int width = 0, height = 0;
        // Name 0 is GL's default texture, so it is not read back.
        loaded.texels.push_back(name ? TextureGLTest::TexImage(name, width, height)
                                     : std::vector<Rgba>{});
    }
    return loaded;
}

TEST_F(TextureGLTest, SceneTexturesMakeTheSameTexturesAndBoxesInTheSameOrderAsLoadingOneByOne) {
    const int max = DriverMaxTextureSide();
    std::string corruptJpeg = WriteJpeg({}, Quadrants(16, 16));
    corruptJpeg[corruptJpeg.find("\xFF\xDA") + 6] = char(0x33);  // undefined Huffman tables
    const std::string brick =
        dir_.Write("brick.bmp", WriteBmp({.width = 6, .height = 4}, DistinctPixel));
    // Failures stand between usable files so that a mix-up in order would show. The .png gives no
    // texture and no box, while empty.bmp gives a texture without an image and no box. wide.bmp is
    // over the driver's limit and has to be halved.
    const std::vector<std::string> files = {
        brick,
        dir_.folder() + "missing.bmp",
        dir_.Write("corrupt.jpg", corruptJpeg),
        dir_.Write("floor.jpg", WriteJpeg({.width = 24, .height = 16}, DistinctPixel)),
        dir_.Write("claims.jpg", WithClaimedSize(WriteJpeg({}, Quadrants(16, 16)), 60000, 60000)),
        dir_.Write("wide.bmp", WriteBmp({.width = 2 * max, .height = 2}, DistinctPixel)),
        dir_.Write("photo.png", "not read"),
        dir_.Write("empty.bmp", WriteBmp({.width = 0, .height = 0}, DistinctPixel)),
        dir_.Write("glass.tga", WriteTga({.width = 8, .height = 4, .depth = 32}, DistinctPixel)),
        dir_.Write("rle.tga", WriteTga({.imageType = 10}, DistinctPixel)),
        brick,  // named again: decoded once, its texture shared
    };
    // The reference: one file at a time, with no sharing. The two bricks get separate textures
    // here, so the comparison below looks at whether a name is 0, not at its value.
    const Loaded serial = LoadFiles(files, [&](std::vector<uint32_t>& names) {
        for (std::size_t i = 0; i < files.size(); ++i) TextureFromFile(files[i], names[i]);
    });
    ASSERT_EQ(serial.boxes.size(), 4u);  // missing, corrupt, claims, rle

    // The outcome must not depend on which worker finishes first, so one worker, the machine's own
    // number and a fixed 5 all have to match the serial run.
    for (const int workers : {1, DecodeWorkersForMachine(), 5}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        const Loaded batch = LoadFiles(files, [&](std::vector<uint32_t>& names) {
            SceneTextures textures(workers);
            textures.Load([&](const SceneTextures::Loader& load) {
                for (std::size_t i = 0; i < files.size(); ++i) load(files[i], names[i]);
            });
            // LoadFiles reads the textures back after this function has returned and the
            // SceneTextures object is gone, so kept textures have to outlast it.
            textures.Keep();
        });
        ASSERT_EQ(batch.boxes.size(), serial.boxes.size());
        for (std::size_t i = 0; i < serial.boxes.size(); ++i) {
            EXPECT_EQ(batch.boxes[i].text, serial.boxes[i].text);
            EXPECT_EQ(batch.boxes[i].caption, serial.boxes[i].caption);
            EXPECT_EQ(batch.boxes[i].icon, serial.boxes[i].icon);
        }
        // The last name made in this batch. Files that fail use up no name, so with brick at n the
        // floor is n + 1, wide n + 2, empty n + 3 and glass n + 4.
        uint32_t previous = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i]);
            ASSERT_EQ(batch.names[i] != 0, serial.names[i] != 0);
            EXPECT_TRUE(batch.texels[i] == serial.texels[i]);
            if (batch.names[i] == 0) continue;
            // The first brick goes on to the order check; the repeated one has to reuse that name
            // and is left out of the sequence.
            if (files[i] == brick && i > 0) {
                EXPECT_EQ(batch.names[i], batch.names[0]) << "one texture per file";
                continue;
            }
            if (previous != 0) {
                EXPECT_EQ(batch.names[i], previous + 1) << "made in material order";
            }
            previous = batch.names[i];
        }
    }
}

TEST_F(TextureGLTest, ALoadWhoseReadingFailsStillShowsTheBoxesOfTheFilesBefore) {
    const std::string good =
        dir_.Write("a.bmp", WriteBmp({.width = 4, .height = 4}, DistinctPixel));
    const std::string bad = dir_.Write("b.tga", WriteTga({.depth = 16}, DistinctPixel));
    MessageRecorder boxes;
    uint32_t first = 0, second = 0;
    SceneTextures textures;
    EXPECT_THROW(textures.Load([&](const SceneTextures::Loader& load) {
        load(good, first);
        load(bad, second);
        // A failed ASSERT returns from the lambda without throwing, so EXPECT_THROW would then
        // fail as well.
        ASSERT_TRUE(boxes.calls.empty()) << "boxes come when the batch is finished";
        // Thrown after both files were asked for. Load has to finish the batch first and then let
        // the same exception through.
        throw std::runtime_error("malformed number");
    }),
                 std::runtime_error);
    // The usable file got its texture and the unusable one its box, although the reading itself
    // failed.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, 0u);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "TGA File Error");
}

// Across loads, a texture lives while the last kept load names its file: two materials share
// it, a load that no longer names the file deletes it once, and a dropped load deletes only
// what it made itself.
TEST_F(TextureGLTest, SceneTexturesDeleteATextureOnceWhenNoKeptLoadNamesItsFile) {
    const auto dated = [&](const std::string& name) {
        const std::string file =
            dir_.Write(name, WriteBmp({.width = 4, .height = 4}, DistinctPixel));
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return file;
    };
    const std::string a = dated("a.bmp"), b = dated("b.bmp");
    SceneTextures textures;
    // Loads the files and returns their names; with fail set, it throws after the last file.
    // Otherwise Load has to return the number of distinct files, 2 for {a, a, b}. That count holds
    // only while none of them is kept already, so the second load below calls Load directly.
    const auto load = [&](const std::vector<std::string>& files, bool fail = false) {
        std::vector<uint32_t> names(files.size(), 0);
        const auto read = [&](const SceneTextures::Loader& loader) {
            for (std::size_t i = 0; i < files.size(); ++i) loader(files[i], names[i]);
            if (fail) throw std::runtime_error("malformed number");
        };
        if (fail) {
            EXPECT_THROW(textures.Load(read), std::runtime_error);
        } else {
            EXPECT_EQ(textures.Load(read), std::set(files.begin(), files.end()).size());
        }
        return names;
    };

    const std::vector<uint32_t> first = load({a, a, b});
    textures.Keep();
    EXPECT_EQ(first[0], first[1]) << "one texture for the file";
    // glIsTexture is true only once a name has been bound, so this also shows that the textures
    // were really made.
    ASSERT_TRUE(glIsTexture(first[0]) && glIsTexture(first[2]));

    std::vector<uint32_t> names(1, 0);
    EXPECT_EQ(textures.Load([&](const SceneTextures::Loader& loader) { loader(b, names[0]); }), 0u)
        << "b is kept, not decoded";
    // Keep makes the new load the one that counts, and the texture of a goes with the old one. Two
    // materials shared that name, so it must be deleted once: a second delete could hit a texture
    // that has been given the freed name since.
    textures.Keep();
    EXPECT_EQ(names[0], first[2]);
    EXPECT_FALSE(glIsTexture(first[0])) << "a is named no more";
    EXPECT_TRUE(glIsTexture(first[2]));

    // The texture of a is gone, so this load has to make a new one. GL may hand out the freed
    // number again, so it is not compared with first[0].
    const std::vector<uint32_t> failed = load({a}, true);
    ASSERT_NE(failed[0], 0u);
    // The failed load did not name b, yet dropping it must leave b alone: b belongs to the last
    // kept load.
    textures.Drop();
    EXPECT_FALSE(glIsTexture(failed[0])) << "the dropped load's own texture";
    EXPECT_TRUE(glIsTexture(first[2])) << "the kept load's texture stays";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureGLTest, TransparentTexelsWeightTheirColourByAlpha) {
    // Left half alpha 64, right half alpha 255, all red, over a grey wall.
    const Picture glass = [](int x, int) { return Rgba{200, 0, 0, uint8_t(x < 4 ? 64 : 255)}; };
    uint32_t texture = 0;
    TextureFromFile(
        dir_.Write("glass.tga", WriteTga({.width = 8, .height = 8, .depth = 32}, glass)), texture);
    ASSERT_NE(texture, 0u);

    // With both matrices at identity, the quad from -1 to 1 fills the viewport exactly.
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both quads lie at the same depth, so GL's default depth test, which passes only nearer
    // fragments, would reject the second.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Each texture coordinate comes before its vertex, because a vertex takes the coordinate
    // current at that moment. (0, 0) at the bottom left matches the bottom row first.
    auto quad = [] {
        glBegin(GL_QUADS);
        glTexCoord2d(0, 0), glVertex2d(-1, -1);
        glTexCoord2d(1, 0), glVertex2d(1, -1);
        glTexCoord2d(1, 1), glVertex2d(1, 1);
        glTexCoord2d(0, 1), glVertex2d(-1, 1);
        glEnd();
    };
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3ub(100, 100, 100);
    quad();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    // Adds the texel's colour times its alpha to the wall without dimming the wall.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor3ub(255, 255, 255);  // GL_MODULATE: the texel's own colour and alpha
    quad();
    glFinish();

    auto pixel = [](int x, int y) {
        Rgba c;
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        return c;
    };
    // x = 16 and x = 48 are the middles of the two halves, 16 pixels away from the border between
    // the alphas, where filtering would mix them.
    const Rgba left = pixel(Size / 4, Size / 2), right = pixel(Size * 3 / 4, Size / 2);
    // 200 * 64 / 255 is 50, so about 150 in all. Green stays at the wall's 100, since the glass
    // has none.
    EXPECT_NEAR(left.r, 100 + 200 * 64 / 255, 3);
    EXPECT_NEAR(left.g, 100, 1);
    EXPECT_NEAR(right.r, 255, 1);  // 100 + 200 saturates
    EXPECT_NEAR(right.g, 100, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// Used directly as the loader, TextureFromFile shares nothing between calls. Sharing by file is
// what SceneTextures adds.
TEST_F(TextureGLTest, TwoMaterialsNamingOneFileGetTwoTextures) {
    const std::string file =
        dir_.Write("brick.bmp", WriteBmp({.width = 4, .height = 4}, DistinctPixel));
    TScene scene;
    ASSERT_TRUE(AddMaterial(scene, TextureFromFile, file, 1, false, 1, 1, false));
    ASSERT_TRUE(AddMaterial(scene, TextureFromFile, file, 2, false, 1, 1, false));
    EXPECT_NE(scene.Materials[0].Texture, 0u);
    EXPECT_NE(scene.Materials[1].Texture, 0u);
    EXPECT_NE(scene.Materials[0].Texture, scene.Materials[1].Texture);
}

TEST_F(TextureGLTest, UnusableFilesShowOneBoxAndLeaveTheMaterialUntextured) {
    const std::string bmp = WriteBmp({.width = 4, .height = 4}, DistinctPixel);
    std::string corruptJpeg = WriteJpeg({}, Quadrants(16, 16));
    corruptJpeg[corruptJpeg.find("\xFF\xDA") + 6] = char(0x33);  // undefined Huffman tables
    struct Case {
        const char* name;
        std::string file;
        const char* caption;  // nullptr: no box at all
    };
    // The short TGA keeps its 18-byte header and 90 of its 8 * 4 * 3 = 96 pixel bytes;
    // "header.tga" ends inside the header. The last two are turned down by their ending before
    // their content matters, so even the corrupt JPEG shows no box.
    const Case cases[] = {
        {"short.bmp", bmp.substr(0, bmp.size() - 3), "BMP Unit"},
        {"x.jpg", bmp, "BMP Unit"},
        {"corrupt.jpg", corruptJpeg, "BMP Unit"},
        {"rle.tga", WriteTga({.imageType = 10}, DistinctPixel), "TGA File Error"},
        {"deep.tga", WriteTga({.depth = 16}, DistinctPixel), "TGA File Error"},
        {"short.tga", WriteTga({.width = 8, .height = 4}, DistinctPixel).substr(0, 18 + 90),
         "TGA File Error"},
        {"header.tga", std::string(10, '\0'), "TGA File Error"},
        {"photo.png", bmp, nullptr},
        {"photo.jpeg", corruptJpeg, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the count starts from zero.
        MessageRecorder boxes;
        TScene scene;
        // AddMaterial has to succeed even when its texture does not load: the material is added
        // and its texture name stays 0.
        ASSERT_TRUE(
            AddMaterial(scene, TextureFromFile, dir_.Write(c.name, c.file), 7, false, 1, 1, false));
        ASSERT_EQ(scene.Materials.size(), 1u);
        EXPECT_EQ(scene.Materials[0].Texture, 0u);
        ASSERT_EQ(boxes.calls.size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(boxes.calls[0].caption, c.caption);
            EXPECT_EQ(boxes.calls[0].icon, MessageIcon::None);
        }
    }
}

TEST_F(TextureGLTest, PictureWithoutPixelsMakesATextureWithoutAnImage) {
    MessageRecorder boxes;
    uint32_t texture = 0;
    TextureFromFile(dir_.Write("empty.bmp", WriteBmp({.width = 0, .height = 0}, DistinctPixel)),
                    texture);
    // A name is what sets an empty picture apart from an unusable file, which leaves 0 and shows a
    // box.
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(boxes.calls.empty());
    // Starts at -1, so the 0 expected below has to come from GL: level 0 was never given an image.
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

}  // namespace
