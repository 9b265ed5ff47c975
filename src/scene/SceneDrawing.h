// Drawing a scene with OpenGL 1.1: one display list per material, and the frame from the
// walker's eye.
//
// Owns the display lists: they end with the rendering context, all at once with their scene
// when a reload replaces it in a living context (DeleteDisplayLists), or a material's alone when
// its walls change in place (CompileChangedWalls). Does not make
// the context current, set the fixed state or the projection (window/GLBackend does), load
// textures or swap buffers. Every function but WallTexCoords needs a context current. TZed is
// the scene model's wall ("zeď"); UhelX and UhelY are the walker's pitch and yaw ("úhel").
//
// Units: scene units for lengths, degrees for angles, texture repeats per scene unit for the
// material densities.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "scene/Walker.h"
#include "scene/uScena.h"

struct TTexCoord {
    float s = 0, t = 0;
};

// The Euclidean distance of two corners.
double Distance(const TVertex& a, const TVertex& b);

// The texture coordinates of a wall's corners P1..P4 from its edge lengths and the material's
// densities: worked out in double, rounded to float. The edge P4-P3 is not measured.
std::array<TTexCoord, 4> WallTexCoords(const TZed& wall, const TMaterial& material);

// Cuts the walls of one material (matched by identity, in Walls order) that can show into runs
// (scene/SceneDrawingCulling.h) and records each run into a display list of its own; the names
// follow one another from material.DisplayList.
void CompileMaterial(const TScene& scene, TMaterial& material, const std::vector<bool>& canShow);

// Records a compiled material's lists anew, laid out as CompileMaterial laid them out, each wall
// sent by sendWall (which begins and ends its own primitive) instead of with the material's
// texture: for a preview that draws walls otherwise.
void RecompileMaterialWith(const TScene& scene, const TMaterial& material,
                           const std::function<void(const TZed&)>& sendWall);

// The display lists of every material, in Materials order.
void CompileScene(TScene& scene);

// After walls changed in place, or were added or taken off the end of Walls (every other wall
// keeping its place): compiles anew the lists of each material that draws a changed wall or drew
// one, and of each whose walls' showing changed with them (WallsThatCanShow), so that every list
// is as CompileScene would make it; the others are kept. changed: per wall now in Walls. Returns
// how many materials were compiled.
std::size_t CompileChangedWalls(TScene& scene, const std::vector<bool>& changed);

// Whether a frame skips the runs it can prove leave no pixel: off draws every run, for
// comparison.
enum class TCulling { On, Off };

// How many runs a frame played, of how many.
struct TRunsPlayed {
    std::size_t played = 0, total = 0;
};

// Binds each material's texture and plays its runs' lists in order; transparent materials are
// blended in list order, not sorted by distance. Leaves the model-view matrix as it found it.
// The frustum and occlusion tests take the projection, model-view matrix and viewport set now.
TRunsPlayed DrawScene(const TScene& scene, TCulling culling = TCulling::On);

// Deletes the display lists of a scene that leaves a living context, and clears their names in
// the model. Without it they end with the context. Its textures are not touched: whoever made
// them (textures/SceneTextures.h in the window) deletes them.
void DeleteDisplayLists(TScene& scene);

// Clears, sets the model-view transform from the walker's position, angles and eye height, and
// draws; the transform stays in place after the frame, for the picking to see the frame through
// it (window/GLBackend's SightThrough).
TRunsPlayed RenderFrame(const TWalker& walker, const TScene& scene,
                        TCulling culling = TCulling::On);
