// The scene model: appending materials and walls, and finding a material by its number.
#include "scene/uScena.h"

#include <new>
#include <utility>

#include "platform/Messages.h"
#include "platform/Paths.h"

TScene Scene;

namespace {

// A record that cannot be made is reported and left out; the load goes on without it.
void ReportOutOfMemory() {
    ShowMessageBox("Out of memory", "Došla paměť...", MessageIcon::Error);
}

TVertex Scaled(const TVertex& v, double scale) {
    return {v.x * scale, v.y * scale, v.z * scale};
}

}  // namespace

bool AddMaterial(TScene& scene, const TextureLoader& loadTexture, const std::string& fileName,
                 int32_t id, bool transparent, double tilesPerUnitW, double tilesPerUnitH,
                 bool passable, const FolderFiles* folderFiles, bool checkFile) {
    if (checkFile && !(folderFiles ? folderFiles->Exists(fileName) : FileExists(fileName)))
        return false;

    TMaterial* material = nullptr;
    try {
        TMaterial record;
        record.ID = id;
        record.FileName = fileName;
        record.Transparent = transparent;
        record.Passable = passable;
        record.TilesPerUnitW = tilesPerUnitW;
        record.TilesPerUnitH = tilesPerUnitH;
        material = &scene.Materials.emplace_back(std::move(record));
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }

    // The material stays when its texture cannot be made: it is then drawn untextured.
    if (loadTexture) loadTexture(material->FileName, material->Texture);
    return true;
}

uint8_t ClassifyPlane(const TVertex& p1, const TVertex& p2, const TVertex& p3, const TVertex& p4) {
    uint8_t plane = PlaneNone;
    if (p1.x == p2.x && p1.x == p3.x && p1.x == p4.x) plane = PlaneX;
    if (p1.y == p2.y && p1.y == p3.y && p1.y == p4.y) plane = PlaneY;
    if (p1.z == p2.z && p1.z == p3.z && p1.z == p4.z) plane = PlaneZ;
    return plane;
}

void AddWall(TScene& scene, const TVertex& p1, const TVertex& p2, const TVertex& p3,
             const TVertex& p4, const TMaterial* material, const std::string& name) {
    const double scale = scene.SceneScale;
    const TVertex s1 = Scaled(p1, scale), s2 = Scaled(p2, scale);
    const TVertex s3 = Scaled(p3, scale), s4 = Scaled(p4, scale);
    // Classified on the scaled corners: a scale of 0 makes every wall a point.
    const uint8_t plane = ClassifyPlane(s1, s2, s3, s4);
    try {
        // A failed allocation leaves the list as it was.
        scene.Walls.push_back(TZed{s1, s2, s3, s4, material, name, plane});
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
}

const TMaterial* FindMaterial(const TScene& scene, int64_t id) {
    for (const TMaterial& material : scene.Materials) {
        if (material.ID == id) return &material;
    }
    return nullptr;
}
