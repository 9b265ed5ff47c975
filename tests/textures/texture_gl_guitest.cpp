// The texture loader against a real Mesa context: what reaches the texture object (read back
// with glGetTexImage), alpha in a blended picture, and the message boxes of unusable files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWindow>
#include <memory>

#include "scene/uScena.h"
#include "support/GLTestWindow.h"
#include "support/TestSupport.h"
#include "textures/TextureFixtures.h"
#include "textures/Textures.h"

namespace {

class TextureGLTest : public testing::Test {
  protected:
    static constexpr int Size = 64;

    void SetUp() override {
        ASSERT_TRUE(gl_.Open(20, 20, Size));
    }

    // Level 0 of the texture as RGBA, bottom row first.
    static std::vector<Rgba> TexImage(GLuint texture, int& width, int& height) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<Rgba> texels(std::size_t(width) * std::size_t(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    ScopedTempDir dir_;
    GLTestWindow gl_;
};

TEST_F(TextureGLTest, EveryFormatArrivesBottomRowFirstInRedGreenBlueOrder) {
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        bool lossy;
        bool alpha;
    };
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
                EXPECT_EQ(got.a, expected.a) << x << "," << y;
            }
        }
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
    EXPECT_EQ(width & (width - 1), 0);
    EXPECT_EQ(height & (height - 1), 0);
    EXPECT_EQ(texels.front(), (Rgba{255, 0, 0, 255}));  // bottom-left stays red
    EXPECT_EQ(texels.back(), (Rgba{255, 255, 255, 255}));
}

TEST_F(TextureGLTest, TransparentTexelsWeightTheirColourByAlpha) {
    // Left half alpha 64, right half alpha 255, all red, over a grey wall.
    const Picture glass = [](int x, int) { return Rgba{200, 0, 0, uint8_t(x < 4 ? 64 : 255)}; };
    uint32_t texture = 0;
    TextureFromFile(
        dir_.Write("glass.tga", WriteTga({.width = 8, .height = 8, .depth = 32}, glass)), texture);
    ASSERT_NE(texture, 0u);

    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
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
    const Rgba left = pixel(Size / 4, Size / 2), right = pixel(Size * 3 / 4, Size / 2);
    EXPECT_NEAR(left.r, 100 + 200 * 64 / 255, 3);
    EXPECT_NEAR(left.g, 100, 1);
    EXPECT_NEAR(right.r, 255, 1);  // 100 + 200 saturates
    EXPECT_NEAR(right.g, 100, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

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
        MessageRecorder boxes;
        TScene scene;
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
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(boxes.calls.empty());
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

}  // namespace
