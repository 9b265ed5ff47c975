// Drawing a scene with OpenGL 1.1.
#include "scene/SceneDrawing.h"

#include <GL/gl.h>

#include <cmath>

double Distance(const TVertex& a, const TVertex& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::array<TTexCoord, 4> WallTexCoords(const TZed& wall, const TMaterial& material) {
    const double s = Distance(wall.P1, wall.P2) * material.TilesPerUnitW;
    const double t3 = Distance(wall.P2, wall.P3) * material.TilesPerUnitH;
    const double t4 = Distance(wall.P1, wall.P4) * material.TilesPerUnitH;
    return {{{0.0f, 0.0f},
             {static_cast<float>(s), 0.0f},
             {static_cast<float>(s), static_cast<float>(t3)},
             {0.0f, static_cast<float>(t4)}}};
}

namespace {

void SendVertex(const TTexCoord& coord, const TVertex& p) {
    glTexCoord2f(coord.s, coord.t);
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

}  // namespace

void CompileMaterial(const TScene& scene, TMaterial& material) {
    material.DisplayList = glGenLists(1);
    glNewList(material.DisplayList, GL_COMPILE);
    for (const TZed& wall : scene.Walls) {
        if (wall.Material != &material) continue;
        const auto coords = WallTexCoords(wall, material);
        glBegin(GL_QUADS);
        SendVertex(coords[0], wall.P1);
        SendVertex(coords[1], wall.P2);
        SendVertex(coords[2], wall.P3);
        SendVertex(coords[3], wall.P4);
        glEnd();
    }
    glEndList();
}

void CompileScene(TScene& scene) {
    for (TMaterial& material : scene.Materials) CompileMaterial(scene, material);
}

void DeleteDisplayLists(TScene& scene) {
    for (TMaterial& material : scene.Materials) {
        if (material.DisplayList != 0) glDeleteLists(material.DisplayList, 1);
        material.DisplayList = 0;
    }
}

void DrawScene(const TScene& scene) {
    glPushMatrix();
    for (const TMaterial& material : scene.Materials) {
        if (material.Transparent) glEnable(GL_BLEND);
        // Texture 0 is the default texture, which has no image: its walls show the current
        // colour, white.
        glBindTexture(GL_TEXTURE_2D, material.Texture);
        glCallList(material.DisplayList);
        if (material.Transparent) glDisable(GL_BLEND);
    }
    glPopMatrix();
}

void RenderFrame(const TWalker& walker, const TScene& scene) {
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRotatef(static_cast<float>(walker.UhelX), 1, 0, 0);
    glRotatef(static_cast<float>(walker.UhelY), 0, 1, 0);
    glTranslatef(static_cast<float>(walker.PosX),
                 static_cast<float>(walker.PosY - walker.EyeHeight),
                 static_cast<float>(walker.PosZ));
    DrawScene(scene);
}
