// The scene file's format: the kind tests and the texture folder's rule.
#include "scene/SceneSchema.h"

#include "platform/Ini.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"

namespace {

std::string ReplaceFolderMacro(std::string_view text) {
    // The replacement carries no trailing separator, so the one written after the macro, as in
    // "%e%/tex", is the only one there.
    return ReplaceAll(text, SceneSchema::FolderMacro, ExecutableFolderNoSlash());
}

bool IsAbsolute(std::string_view path) {
    return path.starts_with('/') || path.starts_with('\\');
}

// A relative path is taken from the scene's folder, not from wherever the program was started.
std::string BesideScene(const TTextureFolder& folder, std::string path) {
    // Plain joining works because sceneFolder is either empty or ends with its separator.
    return IsAbsolute(path) ? path : folder.sceneFolder + path;
}

}  // namespace

bool IsMaterialSection(std::string_view section) {
    return section.starts_with(SceneSchema::MaterialPrefix);
}

TObjectType ObjectTypeOf(std::string_view key) {
    // The match is case-sensitive, and an empty key matches neither prefix, so it is Ignored.
    if (key.starts_with(SceneSchema::Box.prefix)) return TObjectType::Box;
    if (key.starts_with(SceneSchema::Wall.prefix)) return TObjectType::Wall;
    return TObjectType::Ignored;
}

int MostObjectWalls(std::string_view key) {
    switch (ObjectTypeOf(key)) {
        case TObjectType::Box:
            // An upper bound: a box makes a wall only for a face whose flag is 1.
            return SceneSchema::FaceCount;
        case TObjectType::Wall:
            return 1;
        case TObjectType::Ignored:
            break;
    }
    return 0;
}

std::string TilingText(std::string_view sirkaNa1, std::string_view vyskaNa1) {
    std::string text;
    text.reserve(sirkaNa1.size() + 1 + vyskaNa1.size());
    // Without the blank, "2" and "3" would read as the single number 23.
    text.append(sirkaNa1).append(" ").append(vyskaNa1);
    return text;
}

TTextureFolder TextureFolder(const IniFile& ini, std::string_view scenePath) {
    using namespace SceneSchema;
    const std::string folder = ExecutableFolder();
    TTextureFolder result;
    result.prefix = ReplaceFolderMacro(ini.ReadValue(Globals, TexturyDir.name, folder));
    // "scenes/a.ini" gives "scenes/"; with no separator, npos + 1 wraps to 0 and the folder is
    // empty.
    result.sceneFolder = std::string(scenePath.substr(0, scenePath.find_last_of("/\\") + 1));
    return result;
}

std::string TextureFilePath(const TTextureFolder& folder, std::string_view soubor) {
    // Joined first, then tested: prefix "tex/" and "a.bmp" beside "scenes/" give
    // "scenes/tex/a.bmp".
    return BesideScene(folder, folder.prefix + ReplaceFolderMacro(soubor));
}

std::string ResolvedTextureFolder(const TTextureFolder& folder) {
    return TextureFilePath(folder, "");
}
