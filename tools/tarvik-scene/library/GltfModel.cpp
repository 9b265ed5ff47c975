// The scene's materials, walls and start as a glTF model.
#include "library/GltfModel.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>

#include "library/WallNormal.h"
#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "scene/Walker.h"
#include "window/GLBackend.h"

namespace {

using tinygltf::Value;

constexpr int LinearFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;  // as Tarvik's textures are drawn
// gluPerspective's planes in SetProjection.
constexpr double NearPlane = 0.01, FarPlane = 50;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The model's one buffer, filled section by section; every section starts on 4 bytes.
class BufferBuilder {
  public:
    // Appends the bytes as a new buffer view and returns its index.
    int AddView(tinygltf::Model& model, const void* data, std::size_t size, int target,
                int stride) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes_.size();
        view.byteLength = size;
        view.target = target;
        view.byteStride = stride;
        const auto* first = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
        model.bufferViews.push_back(view);
        return int(model.bufferViews.size() - 1);
    }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    std::vector<unsigned char> bytes_;
};

// The vertices of all meshes: every wall gives four corners and two triangles.
struct Vertices {
    std::vector<float> positions, normals, texCoords;
    std::vector<uint16_t> indices;
};

// One primitive's accessors, pointing into the vertex views made later.
struct PrimitiveRange {
    std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    std::optional<std::size_t> firstTexCoord;  // none for an untextured material
    std::array<float, 3> min{}, max{};
};

PrimitiveRange AddWalls(Vertices& out, const TScene& scene, const std::vector<std::size_t>& walls,
                        bool textured) {
    PrimitiveRange range;
    range.firstVertex = out.positions.size() / 3;
    if (textured) range.firstTexCoord = out.texCoords.size() / 2;
    range.firstIndex = out.indices.size();
    range.min = {INFINITY, INFINITY, INFINITY};
    range.max = {-INFINITY, -INFINITY, -INFINITY};
    for (const std::size_t index : walls) {
        const TZed& wall = scene.Walls[index];
        const Vec3 normal = WallNormal(wall);
        const auto coords = WallTexCoords(wall, *wall.Material);
        const TVertex corners[4] = {wall.P1, wall.P2, wall.P3, wall.P4};
        const auto base = uint16_t(out.positions.size() / 3 - range.firstVertex);
        for (int i = 0; i < 4; ++i) {
            const float p[3] = {float(corners[i].x), float(corners[i].y), float(corners[i].z)};
            for (int axis = 0; axis < 3; ++axis) {
                out.positions.push_back(p[axis]);
                range.min[axis] = std::min(range.min[axis], p[axis]);
                range.max[axis] = std::max(range.max[axis], p[axis]);
            }
            out.normals.insert(out.normals.end(),
                               {float(normal.x), float(normal.y), float(normal.z)});
            // GL's t runs up from the picture's bottom row; glTF's v down from its top row.
            if (textured)
                out.texCoords.insert(out.texCoords.end(), {coords[i].s, 1.0f - coords[i].t});
        }
        // The quad P1 P2 P3 P4 as GL_QUADS draws it, counter-clockwise from the normal's side.
        out.indices.insert(out.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                               uint16_t(base + 2), uint16_t(base + 3)});
    }
    range.vertexCount = out.positions.size() / 3 - range.firstVertex;
    range.indexCount = out.indices.size() - range.firstIndex;
    return range;
}

int AddAccessor(tinygltf::Model& model, int view, std::size_t byteOffset, std::size_t count,
                int componentType, int type) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.byteOffset = byteOffset;
    accessor.count = count;
    accessor.componentType = componentType;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The texture file as seen from the scene file's folder: its path from there when it lies in
// that folder or below, else its name alone. A shared model does not carry its author's folders.
std::string SharedTexturePath(const std::string& textureFile, const std::string& sceneFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path texture = fs::absolute(NativePath(textureFile), error).lexically_normal();
    const fs::path folder =
        fs::absolute(NativePath(sceneFile), error).parent_path().lexically_normal();
    const fs::path relative = texture.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return texture.filename().string();
}

Value::Object MaterialExtras(const TMaterial& material, const TMaterialSource& section,
                             const std::string& sceneFile) {
    return {{"id", Value(int(material.ID))},
            {"section", Value(section.section)},
            {"textureFile", Value(SharedTexturePath(material.FileName, sceneFile))},
            {"tilesPerUnitWidth", Value(material.TilesPerUnitW)},
            {"tilesPerUnitHeight", Value(material.TilesPerUnitH)},
            {"passable", Value(material.Passable)},
            {"transparent", Value(material.Transparent)}};
}

Value::Object SceneExtras(const TScene& scene, const TSceneSources& sources) {
    return {{"sceneFile", Value(std::filesystem::path(sources.file).filename().string())},
            {"scale", Value(scene.SceneScale)},
            {"standingEyeHeight", Value(scene.StandHeight)},
            {"crouchingEyeHeight", Value(scene.CrouchHeight)},
            {"jumpSpeed", Value(scene.JumpSpeed)},
            {"start", Value(Value::Array{Value(scene.StartPos.x), Value(scene.StartPos.y),
                                         Value(scene.StartPos.z)})},
            {"startPitchDegrees", Value(scene.StartPitch)},
            {"startYawDegrees", Value(scene.StartYaw)}};
}

// Textures, images and the sampler: one image and one texture per texture file that has a
// picture. Returns the texture of each file.
std::map<std::string, int> AddTextures(GltfBuild& build, BufferBuilder& buffer,
                                       const GltfImages& images, const GltfOptions& options) {
    tinygltf::Model& model = build.model;
    std::map<std::string, int> textures;
    std::map<std::string, int> usedNames;
    for (const auto& [file, picture] : images) {
        tinygltf::Image image;
        const std::string stem = std::filesystem::path(file).stem().string();
        image.name = stem;
        image.mimeType = picture.mimeType;
        if (options.imagesInBuffer) {
            image.bufferView =
                buffer.AddView(model, picture.bytes.data(), picture.bytes.size(), 0, 0);
        } else {
            const int uses = usedNames[stem]++;
            const std::string name = options.imagePrefix + stem +
                                     (uses ? "-" + std::to_string(uses + 1) : "") +
                                     picture.extension;
            image.uri = GltfUri(name);
            build.imageFiles[name] = file;
        }
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.sampler = 0;
        texture.source = int(model.images.size() - 1);
        model.textures.push_back(texture);
        textures[file] = int(model.textures.size() - 1);
    }
    tinygltf::Sampler sampler;
    sampler.magFilter = LinearFilter;
    sampler.minFilter = LinearFilter;
    if (!images.empty()) model.samplers.push_back(sampler);
    return textures;
}

void AddMaterials(tinygltf::Model& model, const TScene& scene, const TSceneSources& sources,
                  const std::map<std::string, int>& textures) {
    for (std::size_t index = 0; index < scene.Materials.size(); ++index) {
        const TMaterial& material = scene.Materials[index];
        tinygltf::Material out;
        out.name = sources.SectionOf(index).section;
        out.doubleSided = true;
        out.alphaMode = material.Transparent ? "BLEND" : "OPAQUE";
        // Matte and not metallic: Tarvik draws without lights, and this is what a lit viewer
        // comes closest to it with. (An unlit extension would be closer, but viewers that do
        // not know it draw such materials without their texture.)
        out.pbrMetallicRoughness.metallicFactor = 0;
        out.pbrMetallicRoughness.roughnessFactor = 1;
        if (const auto texture = textures.find(material.FileName); texture != textures.end())
            out.pbrMetallicRoughness.baseColorTexture.index = texture->second;
        out.extras = Value(MaterialExtras(material, sources.SectionOf(index), sources.file));
        model.materials.push_back(out);
    }
}

// The camera at the walker's eye as a walk begins: the view turns by yaw about y, then
// tilts by pitch about its own x; a positive yaw turns towards +x and a positive pitch looks
// down, the opposite senses of glTF's rotations.
tinygltf::Node StartCamera(const TScene& scene) {
    const TWalker walker = WalkerAtStart(scene, 0);
    tinygltf::Node node;
    node.name = "start";
    node.camera = 0;
    node.translation = {-walker.PosX, -walker.PosY + walker.EyeHeight, -walker.PosZ};
    const double yaw = Radians(-walker.UhelY) / 2, pitch = Radians(-walker.UhelX) / 2;
    node.rotation = {std::cos(yaw) * std::sin(pitch), std::sin(yaw) * std::cos(pitch),
                     -std::sin(yaw) * std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    return node;
}

tinygltf::Camera StartCameraLens() {
    tinygltf::Camera camera;
    camera.name = "start";
    camera.type = "perspective";
    camera.perspective.yfov = Radians(VerticalFieldOfView);
    camera.perspective.znear = NearPlane;
    camera.perspective.zfar = FarPlane;
    return camera;
}

struct VertexViews {
    int positions = -1, normals = -1, texCoords = -1, indices = -1;
};

VertexViews AddVertexViews(tinygltf::Model& model, BufferBuilder& buffer, const Vertices& v) {
    VertexViews views;
    views.positions = buffer.AddView(model, v.positions.data(), v.positions.size() * 4,
                                     TINYGLTF_TARGET_ARRAY_BUFFER, 12);
    views.normals = buffer.AddView(model, v.normals.data(), v.normals.size() * 4,
                                   TINYGLTF_TARGET_ARRAY_BUFFER, 12);
    if (!v.texCoords.empty())
        views.texCoords = buffer.AddView(model, v.texCoords.data(), v.texCoords.size() * 4,
                                         TINYGLTF_TARGET_ARRAY_BUFFER, 8);
    views.indices = buffer.AddView(model, v.indices.data(), v.indices.size() * 2,
                                   TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, 0);
    return views;
}

tinygltf::Primitive MakePrimitive(tinygltf::Model& model, const VertexViews& views,
                                  const PrimitiveRange& range) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    const int position =
        AddAccessor(model, views.positions, range.firstVertex * 12, range.vertexCount,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
    model.accessors[position].minValues.assign(range.min.begin(), range.min.end());
    model.accessors[position].maxValues.assign(range.max.begin(), range.max.end());
    primitive.attributes["POSITION"] = position;
    primitive.attributes["NORMAL"] =
        AddAccessor(model, views.normals, range.firstVertex * 12, range.vertexCount,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
    if (range.firstTexCoord)
        primitive.attributes["TEXCOORD_0"] =
            AddAccessor(model, views.texCoords, *range.firstTexCoord * 8, range.vertexCount,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2);
    primitive.indices = AddAccessor(model, views.indices, range.firstIndex * 2, range.indexCount,
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
    return primitive;
}

// The vertex data's views, and one mesh of one primitive per object that has walls drawn.
// Returns each such object's mesh.
std::map<std::size_t, int> AddMeshes(tinygltf::Model& model, BufferBuilder& buffer,
                                     const TScene& scene, const TSceneSources& sources,
                                     const std::map<std::string, int>& textures) {
    // The walls of each object, in Walls order; the drawn ones only.
    std::vector<std::vector<std::size_t>> objectWalls(sources.objects.size());
    for (std::size_t wall = 0; wall < scene.Walls.size(); ++wall)
        if (scene.Walls[wall].Material) objectWalls[sources.walls[wall].object].push_back(wall);

    Vertices vertices;
    std::vector<std::pair<std::size_t, PrimitiveRange>> ranges;  // object, its primitive
    for (std::size_t object = 0; object < objectWalls.size(); ++object) {
        if (objectWalls[object].empty()) continue;
        const TMaterial& material = *scene.Walls[objectWalls[object].front()].Material;
        const bool textured = textures.contains(material.FileName);
        ranges.emplace_back(object, AddWalls(vertices, scene, objectWalls[object], textured));
    }
    if (ranges.empty()) return {};

    const VertexViews views = AddVertexViews(model, buffer, vertices);
    std::map<std::size_t, int> objectMesh;
    for (const auto& [object, range] : ranges) {
        tinygltf::Mesh mesh;
        mesh.name = sources.objects[object].key;
        mesh.primitives.push_back(MakePrimitive(model, views, range));
        mesh.primitives.back().material = int(*sources.objects[object].material);
        model.meshes.push_back(mesh);
        objectMesh[object] = int(model.meshes.size() - 1);
    }
    return objectMesh;
}

// One node per object, with its mesh where it has one, into the scene.
void AddObjectNodes(tinygltf::Model& model, tinygltf::Scene& gltfScene,
                    const TSceneSources& sources, const std::map<std::size_t, int>& objectMesh) {
    for (std::size_t object = 0; object < sources.objects.size(); ++object) {
        tinygltf::Node node;
        node.name = sources.objects[object].key;
        if (const auto mesh = objectMesh.find(object); mesh != objectMesh.end())
            node.mesh = mesh->second;
        node.extras = Value(Value::Object{
            {"key", Value(sources.objects[object].key)},
            {"materialNumber", Value(double(sources.objects[object].materialNumber))}});
        model.nodes.push_back(node);
        gltfScene.nodes.push_back(int(model.nodes.size() - 1));
    }
}

}  // namespace

std::string GltfUri(const std::string& fileName) {
    return QUrl::toPercentEncoding(QString::fromStdString(fileName)).toStdString();
}

GltfBuild BuildGltfModel(const TScene& scene, const TSceneSources& sources,
                         const GltfImages& images, const GltfOptions& options) {
    GltfBuild build;
    tinygltf::Model& model = build.model;
    model.asset.version = "2.0";
    model.asset.generator = options.generator;

    BufferBuilder buffer;
    const std::map<std::string, int> textures = AddTextures(build, buffer, images, options);
    AddMaterials(model, scene, sources, textures);
    tinygltf::Scene gltfScene;
    AddObjectNodes(model, gltfScene, sources, AddMeshes(model, buffer, scene, sources, textures));

    model.cameras.push_back(StartCameraLens());
    model.nodes.push_back(StartCamera(scene));
    gltfScene.nodes.push_back(int(model.nodes.size() - 1));
    gltfScene.name = std::filesystem::path(sources.file).stem().string();
    gltfScene.extras = Value(SceneExtras(scene, sources));
    model.scenes.push_back(gltfScene);
    model.defaultScene = 0;

    tinygltf::Buffer data;
    data.data = buffer.Take();
    if (!data.data.empty()) model.buffers.push_back(std::move(data));
    return build;
}
