// Drawing a scene with OpenGL 1.1.
#include "scene/SceneDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "scene/SceneDrawingCulling.h"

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

void SendWall(const TZed& wall, const TMaterial& material) {
    const auto coords = WallTexCoords(wall, material);
    glBegin(GL_QUADS);
    SendVertex(coords[0], wall.P1);
    SendVertex(coords[1], wall.P2);
    SendVertex(coords[2], wall.P3);
    SendVertex(coords[3], wall.P4);
    glEnd();
}

}  // namespace

namespace {

// A run plays its walls in one list; a run of several walls has each wall in a list of its own
// too, following the run's, so that a frame can play some of them.
GLsizei ListsOfRun(const TWallRun& run) {
    return GLsizei(run.Walls.size() > 1 ? 1 + run.Walls.size() : 1);
}

GLsizei ListsOf(const TMaterial& material) {
    GLsizei lists = 0;
    for (const TWallRun& run : material.Runs) lists += ListsOfRun(run);
    return std::max<GLsizei>(1, lists);
}

void CompileList(GLuint list, const TScene& scene, std::span<const uint32_t> walls,
                 const std::function<void(const TZed&)>& send) {
    glNewList(list, GL_COMPILE);
    for (const uint32_t wall : walls) send(scene.Walls[wall]);
    glEndList();
}

// Records every list of a material whose runs are named: each run's, and each wall's own.
void CompileRunLists(const TScene& scene, const TMaterial& material,
                     const std::function<void(const TZed&)>& send) {
    if (material.Runs.empty()) CompileList(material.DisplayList, scene, {}, send);
    for (const TWallRun& run : material.Runs) {
        CompileList(run.DisplayList, scene, run.Walls, send);
        if (run.WallLists == run.DisplayList) continue;
        for (std::size_t i = 0; i < run.Walls.size(); ++i)
            CompileList(run.WallLists + GLuint(i), scene, {&run.Walls[i], 1}, send);
    }
}

}  // namespace

void CompileMaterial(const TScene& scene, TMaterial& material, const std::vector<bool>& canShow) {
    material.Runs = CutIntoRuns(scene, material, canShow);
    material.DisplayList = glGenLists(ListsOf(material));
    GLuint next = material.DisplayList;
    for (TWallRun& run : material.Runs) {
        run.DisplayList = next;
        run.WallLists = run.Walls.size() > 1 ? next + 1 : next;
        next += GLuint(ListsOfRun(run));
    }
    CompileRunLists(scene, material, [&material](const TZed& wall) { SendWall(wall, material); });
}

void RecompileMaterialWith(const TScene& scene, const TMaterial& material,
                           const std::function<void(const TZed&)>& sendWall) {
    CompileRunLists(scene, material, sendWall);
}

void CompileScene(TScene& scene) {
    const std::vector<bool> canShow = WallsThatCanShow(scene);
    for (TMaterial& material : scene.Materials) CompileMaterial(scene, material, canShow);
}

namespace {

// Which materials' lists no longer hold what CompileMaterial would record: a wall they played
// that changed, moved to another material or no longer shows, or a wall that shows now and
// they did not play.
std::vector<bool> MaterialsToCompile(const TScene& scene, const std::vector<bool>& changed,
                                     const std::vector<bool>& canShow) {
    const std::size_t walls = scene.Walls.size();
    std::vector<bool> played(walls, false), compile(scene.Materials.size(), false);
    std::unordered_map<const TMaterial*, std::size_t> place;
    for (std::size_t m = 0; m < scene.Materials.size(); ++m) {
        const TMaterial& material = scene.Materials[m];
        place.emplace(&material, m);
        for (const TWallRun& run : material.Runs)
            for (const uint32_t wall : run.Walls) {
                if (wall >= walls || changed[wall] || !canShow[wall] ||
                    scene.Walls[wall].Material != &material)
                    compile[m] = true;
                else
                    played[wall] = true;
            }
    }
    for (std::size_t wall = 0; wall < walls; ++wall)
        if (canShow[wall] && !played[wall]) compile[place.at(scene.Walls[wall].Material)] = true;
    return compile;
}

}  // namespace

std::size_t CompileChangedWalls(TScene& scene, const std::vector<bool>& changed) {
    const std::vector<bool> canShow = WallsThatCanShow(scene);
    const std::vector<bool> compile = MaterialsToCompile(scene, changed, canShow);
    std::size_t compiled = 0;
    for (std::size_t m = 0; m < scene.Materials.size(); ++m) {
        if (!compile[m]) continue;
        TMaterial& material = scene.Materials[m];
        if (material.DisplayList != 0) glDeleteLists(material.DisplayList, ListsOf(material));
        CompileMaterial(scene, material, canShow);
        ++compiled;
    }
    return compiled;
}

void DeleteDisplayLists(TScene& scene) {
    for (TMaterial& material : scene.Materials) {
        if (material.DisplayList != 0) glDeleteLists(material.DisplayList, ListsOf(material));
        material.DisplayList = 0;
        material.Runs.clear();
    }
}

namespace {

TView CurrentView() {
    TMatrix projection, modelView;
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return ViewOf(projection, modelView, viewport[2], viewport[3]);
}

bool AnyTransparent(const TScene& scene) {
    return std::any_of(scene.Materials.begin(), scene.Materials.end(),
                       [](const TMaterial& material) { return material.Transparent; });
}

void CoverWalls(TCoverage& drawn, const TScene& scene, const TWallRun& run) {
    for (const uint32_t wall : run.Walls) drawn.AddWall(scene.Walls[wall]);
}

// The lists of a material's runs that the frame must play, in order. Where nothing blends, the
// pixel of a frame is the nearest fragment drawn first, whatever the order of the others: every
// wall in view covers before any run is tested, nearest runs first, so that the runs behind
// them need not cover. Where a material blends, a run can be hidden only by walls drawn before
// it, as the depth test sees them.
class TRunChoice {
  public:
    TRunChoice(const TScene& scene, TCulling culling)
        : scene_(scene),
          culling_(culling),
          view_(CurrentView()),
          drawn_(view_),
          inOrder_(AnyTransparent(scene)) {
        if (culling_ == TCulling::Off || inOrder_) return;
        std::vector<std::pair<double, const TWallRun*>> inView;
        for (const TMaterial& material : scene.Materials)
            for (const TWallRun& run : material.Runs)
                if (!OutsideView(view_, run.Low, run.High))
                    inView.emplace_back(DistanceAhead(view_, run.Low, run.High), &run);
        std::sort(inView.begin(), inView.end());
        for (const auto& [distance, run] : inView)
            if (!drawn_.Hides(run->Low, run->High)) CoverWalls(drawn_, scene_, *run);
    }

    const std::vector<GLuint>& Choose(const TMaterial& material) {
        lists_.clear();
        for (const TWallRun& run : material.Runs) {
            if (culling_ == TCulling::Off) {
                lists_.push_back(run.DisplayList);
                ++played_;
            } else if (!OutsideView(view_, run.Low, run.High) && !drawn_.Hides(run.Low, run.High)) {
                ChooseWalls(run);
            }
        }
        return lists_;
    }

    // Runs with at least one wall played so far.
    std::size_t Played() const { return played_; }

  private:
    // A run in view: its own list when every wall may show, else the lists of those that may.
    void ChooseWalls(const TWallRun& run) {
        shown_.clear();
        for (const uint32_t wall : run.Walls)
            shown_.push_back(!drawn_.HidesWall(scene_.Walls[wall]));
        const auto shown = std::count(shown_.begin(), shown_.end(), true);
        played_ += shown > 0;
        if (shown == std::ptrdiff_t(run.Walls.size())) {
            lists_.push_back(run.DisplayList);
        } else {
            for (std::size_t i = 0; i < run.Walls.size(); ++i)
                if (shown_[i]) lists_.push_back(run.WallLists + GLuint(i));
        }
        if (!inOrder_) return;
        for (std::size_t i = 0; i < run.Walls.size(); ++i)
            if (shown_[i]) drawn_.AddWall(scene_.Walls[run.Walls[i]]);
    }

    const TScene& scene_;
    TCulling culling_;
    TView view_;
    TCoverage drawn_;
    bool inOrder_;
    std::vector<GLuint> lists_;
    std::vector<bool> shown_;
    std::size_t played_ = 0;
};

}  // namespace

TRunsPlayed DrawScene(const TScene& scene, TCulling culling) {
    glPushMatrix();
    TRunChoice choice(scene, culling);
    TRunsPlayed runs;
    for (const TMaterial& material : scene.Materials) {
        if (material.Transparent) glEnable(GL_BLEND);
        // Texture 0 is the default texture, which has no image: its walls show the current
        // colour, white.
        glBindTexture(GL_TEXTURE_2D, material.Texture);
        const std::vector<GLuint>& lists = choice.Choose(material);
        glCallLists(GLsizei(lists.size()), GL_UNSIGNED_INT, lists.data());
        if (material.Transparent) glDisable(GL_BLEND);
        runs.total += material.Runs.size();
    }
    runs.played = choice.Played();
    glPopMatrix();
    return runs;
}

TRunsPlayed RenderFrame(const TWalker& walker, const TScene& scene, TCulling culling) {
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
    return DrawScene(scene, culling);
}
