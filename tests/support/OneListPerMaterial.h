// The frame as the scene was drawn before its walls were cut into runs: one display list per
// material holding every one of its walls in Walls order, the lists played in Materials order.
// What the culled frames are compared with, pixel for pixel, and what the frame benchmark's bare
// frame plays. Needs a current context.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "scene/SceneDrawing.h"

class OneListPerMaterial {
  public:
    explicit OneListPerMaterial(const TScene& scene) : scene_(scene) {
        for (const TMaterial& material : scene.Materials) {
            lists_.push_back(glGenLists(1));
            glNewList(lists_.back(), GL_COMPILE);
            for (const TZed& wall : scene.Walls) {
                if (wall.Material != &material) continue;
                const auto coords = WallTexCoords(wall, material);
                const TVertex* corners[] = {&wall.P1, &wall.P2, &wall.P3, &wall.P4};
                glBegin(GL_QUADS);
                for (int i = 0; i < 4; ++i) {
                    glTexCoord2f(coords[i].s, coords[i].t);
                    glVertex3f(float(corners[i]->x), float(corners[i]->y), float(corners[i]->z));
                }
                glEnd();
            }
            glEndList();
        }
    }
    ~OneListPerMaterial() {
        for (const GLuint list : lists_) glDeleteLists(list, 1);
    }

    void Render(const TWalker& walker) const {
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        glRotatef(float(walker.UhelX), 1, 0, 0);
        glRotatef(float(walker.UhelY), 0, 1, 0);
        glTranslatef(float(walker.PosX), float(walker.PosY - walker.EyeHeight), float(walker.PosZ));
        Play();
    }

    // Binds each material's texture and plays its list, blending as the drawing does.
    void Play() const {
        std::size_t i = 0;
        for (const TMaterial& material : scene_.Materials) {
            if (material.Transparent) glEnable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, material.Texture);
            glCallList(lists_[i++]);
            if (material.Transparent) glDisable(GL_BLEND);
        }
    }

  private:
    const TScene& scene_;
    std::vector<GLuint> lists_;
};
