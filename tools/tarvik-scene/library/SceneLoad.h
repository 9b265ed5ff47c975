// Loading a scene without a window: the program's reader, with textures decoded but not made.
//
// LoadScene runs exactly as in the scene window; only the texture loader differs: it decodes
// each material's file with the same readers and, where the window would make a texture
// object, records what the reader handed over and gives the material a non-zero Texture. No
// OpenGL is touched, so check, dump and walk need no display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ini.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

// What the reader made of one material's texture file.
struct TextureOutcome {
    struct Image {
        int width = 0;
        int height = 0;
        int components = 3;
        // RGBA of the buffer's texels (0, 0), (W-1, 0), (0, H-1), (W-1, H-1); alpha 255 for
        // three components. Empty when a side is 0.
        std::vector<std::array<int, 4>> corners;
        // The mean RGBA over all texels, rounded; alpha 255 for three components, and all
        // 255 (white, as untextured walls are drawn) when a side is 0.
        std::array<int, 4> mean{255, 255, 255, 255};
    };
    std::optional<Image> image;
    std::optional<std::string> messageText;
    std::optional<std::string> messageCaption;
};

// Where the reader's message boxes go.
enum class ReaderMessages {
    Show,  // through ShowMessageBox, as the window shows them
    Keep,  // only into the outcome
};

struct SceneLoad {
    IniFile ini;  // the scene file as read, for what check says of its names
    TScene scene;
    TSceneSources sources;                 // where the reader found each record
    std::optional<SceneLoadError> error;   // a load that failed, with its value's place
    std::vector<TextureOutcome> textures;  // one per material, in Materials order
};

SceneLoad LoadSceneWithoutGL(const std::string& path, ReaderMessages messages);
