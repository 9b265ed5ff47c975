// A scene loaded for the tools: the program's reader, with each texture decoded but not made.
//
// LoadScene runs exactly as in the scene window; only the texture loader differs: it decodes
// each material's file with the same readers and records what the reader handed over, where
// the window would make a texture object. No OpenGL is touched, so check, dump, map and walk
// need no display. The live view gets the same facts from the scene window's own load instead
// (SceneFacts), so that one save is read and decoded once.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ini.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

struct TextureDecode;

// What the reader made of one texture file.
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
    std::optional<Image> image;  // made into a texture
    std::optional<std::string> messageText;
    std::optional<std::string> messageCaption;
};
TextureOutcome OutcomeOf(const TextureDecode& decoded);

// The outcomes of a load's texture files, by the file name the reader built.
class TextureOutcomes {
  public:
    void Record(const std::string& fileName, TextureOutcome outcome);
    // The outcome of the material's texture file; nothing when none was loaded for it.
    const TextureOutcome* Of(const TMaterial& material) const;
    // Keeps the outcomes of these files only.
    void KeepOnly(const std::vector<std::string>& fileNames);

  private:
    std::map<std::string, TextureOutcome> byFile_;
};

// Everything the tools know of one load of a scene, wherever its parts are kept: the file as
// parsed, the model, where the reader found each record, and each texture's outcome.
struct SceneFacts {
    const IniFile& ini;
    const TScene& scene;
    const TSceneSources& sources;
    const TextureOutcomes& textures;
    const SceneLoadError* error;  // a load that failed, with its value's place; null when none
};

// Where the reader's message boxes go.
enum class ReaderMessages {
    Show,  // through ShowMessageBox, as the window shows them
    Keep,  // only into the outcome
};

// A load that owns its parts: what the commands load.
struct SceneLoad {
    IniFile ini;
    TScene scene;
    TSceneSources sources;
    std::optional<SceneLoadError> error;
    TextureOutcomes textures;

    SceneFacts Facts() const { return {ini, scene, sources, textures, error ? &*error : nullptr}; }
};

SceneLoad LoadSceneWithoutGL(const std::string& path, ReaderMessages messages);
