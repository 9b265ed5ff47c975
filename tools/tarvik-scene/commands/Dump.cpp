// tarvik-scene dump: the loaded scene as one line of JSON; a failed load shows in it as far as
// it went, and on standard error as check words it.
#include <iostream>
#include <unordered_map>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/Findings.h"
#include "library/Json.h"
#include "library/SceneLoad.h"
#include "scene/Walker.h"

namespace {

// Gives the name dump writes for a wall's plane. Any value other than the three cases falls to
// PlaneNone, so the field is always a string.
const char* PlaneName(uint8_t plane) {
    switch (plane) {
        case PlaneX:
            return "PlaneX";
        case PlaneY:
            return "PlaneY";
        case PlaneZ:
            return "PlaneZ";
        default:
            return "PlaneNone";
    }
}

// Writes a point as a three-number array in the order x, y, z, so a reader of the JSON tells the
// coordinates apart by position alone.
void AppendVertex(std::string& out, const TVertex& v) {
    out += '[';
    AppendJsonNumber(out, v.x);
    out += ',';
    AppendJsonNumber(out, v.y);
    out += ',';
    AppendJsonNumber(out, v.z);
    out += ']';
}

// "name": with the comma before every field but the first of its object.
void AppendKey(std::string& out, const char* name, bool first = false) {
    // The text already in out is not looked at: the caller says which field is first. Passing true
    // for a later field would lose its comma, and leaving it out for the first would give "{,",
    // and neither is valid JSON.
    if (!first) out += ',';
    AppendJsonString(out, name);
    out += ':';
}

void AppendParameters(std::string& out, const TScene& scene) {
    out += '{';
    AppendKey(out, "SceneScale", true);
    AppendJsonNumber(out, scene.SceneScale);
    AppendKey(out, "StandHeight");
    AppendJsonNumber(out, scene.StandHeight);
    AppendKey(out, "EyeHeight");  // the walker's as his walk begins
    // Taken from a walker made for the purpose, not from a field of the scene like its neighbours.
    AppendJsonNumber(out, WalkerAtStart(scene, 0).EyeHeight);
    AppendKey(out, "CrouchHeight");
    AppendJsonNumber(out, scene.CrouchHeight);
    AppendKey(out, "JumpSpeed");
    AppendJsonNumber(out, scene.JumpSpeed);
    AppendKey(out, "StartPos");
    AppendVertex(out, scene.StartPos);
    AppendKey(out, "StartPitch");
    AppendJsonNumber(out, scene.StartPitch);
    AppendKey(out, "StartYaw");
    AppendJsonNumber(out, scene.StartYaw);
    out += '}';
}

// Writes null for a texture without an image, so the Image key keeps a value either way. Each
// corner becomes an array of four numbers inside the corners array.
void AppendImage(std::string& out, const std::optional<TextureOutcome::Image>& image) {
    if (!image) {
        out += "null";
        return;
    }
    out += '{';
    AppendKey(out, "width", true);
    out += std::to_string(image->width);
    AppendKey(out, "height");
    out += std::to_string(image->height);
    AppendKey(out, "components");
    out += std::to_string(image->components);
    AppendKey(out, "corners");
    out += '[';
    for (std::size_t i = 0; i < image->corners.size(); ++i) {
        if (i > 0) out += ',';
        const auto& rgba = image->corners[i];
        out += '[' + std::to_string(rgba[0]) + ',' + std::to_string(rgba[1]) + ',' +
               std::to_string(rgba[2]) + ',' + std::to_string(rgba[3]) + ']';
    }
    out += "]}";
}

// texture may be null, and both uses of it below test for that. The Image key appears only when
// texels is set; Texture is written regardless, and is false both for a null texture and for one
// without an image.
void AppendMaterial(std::string& out, const TMaterial& material, const TextureOutcome* texture,
                    bool texels) {
    out += '{';
    AppendKey(out, "ID", true);
    out += std::to_string(material.ID);
    AppendKey(out, "FileName");
    AppendJsonString(out, material.FileName);
    AppendKey(out, "Transparent");
    AppendJsonBool(out, material.Transparent);
    AppendKey(out, "Passable");
    AppendJsonBool(out, material.Passable);
    AppendKey(out, "TilesPerUnitW");
    AppendJsonNumber(out, material.TilesPerUnitW);
    AppendKey(out, "TilesPerUnitH");
    AppendJsonNumber(out, material.TilesPerUnitH);
    AppendKey(out, "Texture");  // made into a texture, as the window would make it
    AppendJsonBool(out, texture && texture->image);
    if (texels) {
        AppendKey(out, "Image");
        AppendImage(out, texture ? texture->image : std::nullopt);
    }
    out += '}';
}

using MaterialIndex = std::unordered_map<const TMaterial*, std::size_t>;

void AppendWall(std::string& out, const MaterialIndex& materials, const TZed& wall) {
    out += '{';
    AppendKey(out, "Name", true);
    AppendJsonString(out, wall.Name);
    AppendKey(out, "Material");
    // The lookup is by address, and the number written is the material's position in the materials
    // array, counted from 0, not its ID: a wall of the second material gets 1. A pointer that is
    // not in the index gives null.
    const auto index = materials.find(wall.Material);
    out += index == materials.end() ? "null" : std::to_string(index->second);
    AppendKey(out, "Plane");
    AppendJsonString(out, PlaneName(wall.Plane));
    AppendKey(out, "P1");
    AppendVertex(out, wall.P1);
    AppendKey(out, "P2");
    AppendVertex(out, wall.P2);
    AppendKey(out, "P3");
    AppendVertex(out, wall.P3);
    AppendKey(out, "P4");
    AppendVertex(out, wall.P4);
    out += '}';
}

// Builds the whole object in memory from whatever the load holds, so a failed load gives the same
// keys with the materials and walls it has.
std::string SceneJson(const SceneLoad& load, bool texels) {
    const TScene& scene = load.scene;
    std::string out = "{";
    AppendKey(out, "parameters", true);
    AppendParameters(out, scene);
    AppendKey(out, "textureDir");
    AppendJsonString(out, load.sources.textureFolder);
    AppendKey(out, "materials");
    out += '[';
    for (std::size_t i = 0; i < scene.Materials.size(); ++i) {
        if (i > 0) out += ',';
        const TMaterial& material = scene.Materials[i];
        AppendMaterial(out, material, load.textures.Of(material), texels);
    }
    out += ']';
    MaterialIndex materials;
    // The keys are addresses of elements in load's own list, which is why scene is a reference: a
    // copy's elements would lie elsewhere and the walls' pointers would not match them.
    for (std::size_t i = 0; i < scene.Materials.size(); ++i) materials[&scene.Materials[i]] = i;
    AppendKey(out, "walls");
    out += '[';
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        if (i > 0) out += ',';
        AppendWall(out, materials, scene.Walls[i]);
    }
    out += ']';
    // Present after a good load too, as null, so one key tells the two outcomes apart.
    AppendKey(out, "error");
    if (load.error) {
        AppendJsonString(out, load.error->what());
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

}  // namespace

int RunDump(std::span<char* const> args) {
    Arguments arguments(args);
    const bool texels = arguments.TakeFlag("--texels");
    const std::string path = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    // Returns before anything is printed, so a missing file leaves standard output empty.
    if (const int missing = ReportMissingFile(path.c_str())) return missing;

    const SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Show);
    // Printed before the error is looked at: a failed load still puts its JSON on standard output,
    // and then the worded failure on standard error with exit status 1.
    std::cout << SceneJson(load, texels) << '\n';
    if (!load.error) return 0;
    std::cerr << LoadFailureLine(*load.error) << '\n';
    return 1;
}
