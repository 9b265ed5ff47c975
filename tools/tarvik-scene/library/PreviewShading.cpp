// Untextured walls in a preview, shaded by their facing.
#include "library/PreviewShading.h"

#include <GL/gl.h>

#include <cmath>

#include "library/WallNormal.h"
#include "scene/SceneDrawing.h"

namespace {

// A light stone colour, and how much light each axis of a wall's facing takes: a fixed light
// from above and a little from the side, as a sketch is shaded.
constexpr std::array<float, 3> BaseColour{0.86f, 0.80f, 0.70f};
constexpr double Ambient = 0.45, FromAbove = 0.55, FromSideX = 0.40, FromSideZ = 0.25;
constexpr float SeeThroughAlpha = 0.45f;  // the blend adds colour times alpha

}  // namespace

std::array<float, 3> PreviewShade(double x, double y, double z) {
    const double light = std::min(
        1.0, Ambient + FromAbove * std::abs(y) + FromSideX * std::abs(x) + FromSideZ * std::abs(z));
    return {float(BaseColour[0] * light), float(BaseColour[1] * light),
            float(BaseColour[2] * light)};
}

void ShadeUntexturedMaterials(TScene& scene) {
    for (TMaterial& material : scene.Materials) {
        if (material.Texture != 0) continue;
        const float alpha = material.Transparent ? SeeThroughAlpha : 1.0f;
        RecompileMaterialWith(scene, material, [alpha](const TZed& wall) {
            const Vec3 n = WallNormal(wall);
            const auto shade = PreviewShade(n.x, n.y, n.z);
            glColor4f(shade[0], shade[1], shade[2], alpha);
            glBegin(GL_QUADS);
            for (const TVertex& p : {wall.P1, wall.P2, wall.P3, wall.P4})
                glVertex3f(float(p.x), float(p.y), float(p.z));
            glEnd();
            glColor4f(1, 1, 1, 1);  // the textured walls after it take the colour as it was
        });
    }
}
