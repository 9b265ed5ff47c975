// Which way a wall faces, for the tools that shade or export walls (the program draws without
// lights and needs none).
//
// Units: a unit vector in scene axes.
#pragma once

#include "scene/uScena.h"

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// The wall's normal by Newell's method, which also holds for corners slightly out of one plane;
// +y for a wall drawn as nothing (its corners on one line), whose normal is no matter. Its sense
// follows the corners' order (counter-clockwise seen from its side).
Vec3 WallNormal(const TZed& wall);
