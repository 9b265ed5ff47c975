// The scene model: materials, walls and the scene parameters of one loaded scene.
//
// The unit keeps its Czech names: uScena is the plain unit ("u") of the scene ("scéna"), and
// TZed is a wall ("zeď"). StartPitch and StartYaw are the walker's UhelX and UhelY ("úhel" =
// angle) as a walk begins.
//
// One program-wide instance, Scene, holds the scene being walked; functions take the model
// they work on, so tests build their own. Materials and walls keep the order in which they
// were added. Materials live in a deque, which keeps every record at a stable address, so
// walls point at their material. Nothing points at a wall, so walls live in one vector: the
// reader reserves it for the whole scene, and a later load reuses its room. Nothing here
// draws or loads images: a material's texture is made by the loader passed to AddMaterial,
// which the scene window provides.
//
// Units: lengths in scene units (wall corners already multiplied by SceneScale), angles in
// degrees, speeds per frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct TVertex {
    double x = 0, y = 0, z = 0;
    bool operator==(const TVertex&) const = default;
};

// Some of a material's walls, near one another and in Walls order, drawn by one display list; the
// drawing cuts them and skips those a frame cannot show (scene/SceneDrawingCulling.h).
struct TWallRun {
    uint32_t DisplayList = 0;     // GL display list of these walls
    uint32_t WallLists = 0;       // the first of each wall's own lists, in order (or DisplayList)
    TVertex Low, High;            // the box that holds their corners
    std::vector<uint32_t> Walls;  // their places in Walls
};

struct TMaterial {
    int32_t ID = 0;
    std::string FileName;        // full path of the texture image, as the scene file built it
    bool Transparent = false;    // drawn blended
    bool Passable = false;       // walls of this material do not stop the walker
    uint32_t DisplayList = 0;    // first of its GL display lists: its runs', or one empty list
    std::vector<TWallRun> Runs;  // its walls in Walls order, cut into runs
    uint32_t Texture = 0;        // GL texture name; 0 when none was made
    double TilesPerUnitW = 1;    // texture repeats per unit along the edge P1-P2
    double TilesPerUnitH = 1;    // texture repeats per unit along the edges P2-P3 and P1-P4
};

enum TPlane : uint8_t { PlaneNone = 0, PlaneX = 1, PlaneY = 2, PlaneZ = 3 };

struct TZed {
    TVertex P1, P2, P3, P4;               // corners in drawing order, scaled
    const TMaterial* Material = nullptr;  // none when no material has the wall's number
    std::string Name;                     // the object's key; box faces add their digit
    uint8_t Plane = PlaneNone;            // which coordinate all four corners share
};

using TWallList = std::vector<TZed>;

struct TScene {
    std::deque<TMaterial> Materials;
    TWallList Walls;

    double SceneScale = 1.0;
    double StandHeight = 0.9;  // standing eye above the feet (the walker keeps his own eye height)
    double CrouchHeight = 0.3;
    double JumpSpeed = 0.01;
    TVertex StartPos;
    double StartPitch = 0;
    double StartYaw = 0;
};

// The scene being walked.
extern TScene Scene;

// Makes the texture of a material: given the texture file's path, writes the new texture name
// into the second argument when it made one, and reports its own failures.
using TextureLoader = std::function<void(const std::string& fileName, uint32_t& texture)>;

class FolderFiles;

// Appends a material, then loads its texture into it. Returns false, adding nothing, when no
// regular file exists under fileName, or when the record cannot be allocated (then reported in
// an "Out of memory" box). A texture that cannot be made leaves the material with Texture 0.
// A reader of many materials passes a listing of their folder, which answers the existence
// check as asking the file itself would, only sooner; a reader whose caller answers for the
// files itself passes checkFile false, and the file is not asked about.
bool AddMaterial(TScene& scene, const TextureLoader& loadTexture, const std::string& fileName,
                 int32_t id, bool transparent, double tilesPerUnitW, double tilesPerUnitH,
                 bool passable, const FolderFiles* folderFiles = nullptr, bool checkFile = true);

// Appends a wall with its corners multiplied by the scene's SceneScale and its Plane
// classified; a wall that cannot be allocated is reported in an "Out of memory" box and left
// out.
void AddWall(TScene& scene, const TVertex& p1, const TVertex& p2, const TVertex& p3,
             const TVertex& p4, const TMaterial* material, const std::string& name);

// The first material with the given number, or nullptr.
const TMaterial* FindMaterial(const TScene& scene, int64_t id);

// The corners' common coordinate: PlaneX, PlaneY or PlaneZ, a later match winning.
uint8_t ClassifyPlane(const TVertex& p1, const TVertex& p2, const TVertex& p3, const TVertex& p4);
