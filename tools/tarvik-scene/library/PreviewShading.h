// A preview's walls whose texture could not be made, drawn in a plain colour shaded by the way
// each wall faces, so that the rooms' shape reads: floors and ceilings lightest, walls along z
// a little darker than walls along x.
//
// For thumbnails only, which may not read a scene's textures (a file manager's sandbox shows
// the thumbnailer the scene file alone): the program draws such walls white, and leaves out
// those whose texture file is missing. Transparent materials stay see-through, their colour at
// a fraction of its strength. Needs the context current and the scene compiled (SceneDrawing.h).
#pragma once

#include <array>

#include "scene/uScena.h"

// The colour of an untextured wall facing along normal (x, y, z, a unit vector, either sense):
// RGB in 0..1.
std::array<float, 3> PreviewShade(double x, double y, double z);

// Records the display lists of every material without a texture anew, its walls in their
// shades, in the lists the drawing plays (SceneDrawing.h's RecompileMaterialWith).
void ShadeUntexturedMaterials(TScene& scene);
