// The scene file reader: "Globals", the material sections and "Objekty", in that order.
#include "scene/SceneReader.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "scene/SceneSchema.h"

namespace {

using namespace SceneSchema;

// Only the blank separates numbers; a tab stays inside its token and makes it malformed.
constexpr char NumberSeparator = ' ';

// Scene files write "." for decimals; the locale's separator is accepted as well.
void UseLocaleSeparator(std::string& text) {
    const char separator = DecimalSeparator();
    if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
}

// The token that starts at pos after any blanks; pos ends at the blank after it (or the end).
// Plain loops: tokens are a few characters, too short to gain from a library search.
std::string_view TakeToken(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    while (start < text.size() && text[start] == NumberSeparator) ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != NumberSeparator) ++end;
    pos = end;
    return text.substr(start, end - start);
}

double TokenValue(std::string_view token, char separator) {
    return token.empty() ? 0.0 : StrToFloat(token, separator);
}

// ---------------------------------------------------------------------------------------------
// Failures: a malformed number ends the load, naming the value that holds it.

// What one load reads from and records into.
struct Reading {
    TScene& scene;
    const IniFile& ini;
    TSceneSources& sources;
    TextureFileFilter mayOpen;  // always set: every file when the caller gave none
    bool filtered = false;      // the caller gave one, which answers in place of the files
};

TValuePlace PlaceOf(const Reading& reading, std::string_view section, std::string_view key) {
    return ::PlaceOf(reading.ini, reading.sources.file, section, key);
}

// Runs read; a malformed number in it fails the load at the place that whereFailed names.
template <typename Read, typename Where>
auto ReadAt(Where whereFailed, Read read) {
    try {
        return read();
    } catch (const AppError& failure) {
        throw SceneLoadError(whereFailed(), failure.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Globals.

// The numbers of one parameter, as many as the format gives it, each stored as soon as it is
// converted: a malformed later number leaves the earlier ones in the model.
template <std::size_t Count>
void ReadNumbers(const Reading& reading, const TSchemaKey& key,
                 const std::array<double*, Count>& into) {
    static_assert(Count > 0);
    ReadAt([&] { return PlaceOf(reading, Globals, key.name); },
           [&] {
               NumberList numbers =
                   NumberList::Over(reading.ini.ReadValue(Globals, key.name, key.def));
               for (int i = 0; i < key.numbers && std::size_t(i) < Count; ++i)
                   *into[std::size_t(i)] = numbers.Next();
           });
}

// Sets the scene parameters, every one again.
void ReadGlobals(const Reading& reading) {
    TScene& scene = reading.scene;
    ReadNumbers<1>(reading, Meritko, {&scene.SceneScale});
    ReadNumbers<1>(reading, Vyska, {&scene.StandHeight});
    ReadNumbers<1>(reading, Skrceni, {&scene.CrouchHeight});
    TVertex& start = scene.StartPos;
    ReadNumbers<3>(reading, Start, {&start.x, &start.y, &start.z});
    std::array<double*, 2> angles{};
    angles[NatoceniPitch] = &scene.StartPitch;
    angles[NatoceniYaw] = &scene.StartYaw;
    ReadNumbers<2>(reading, Natoceni, angles);
    ReadNumbers<1>(reading, Vyskok, {&scene.JumpSpeed});
}

// ---------------------------------------------------------------------------------------------
// Materials.

// The default of an integer or flag key: its schema text read as an INI integer.
int32_t IntegerDefault(const TSchemaKey& key) {
    return ParseProfileInt(key.def).value_or(0);
}

// Both tilings come from one joined text, so "SirkaNa1" may hold both of them; a malformed
// number belongs to the key whose text holds it.
std::array<double, 2> ReadTilings(const Reading& reading, const std::string& section) {
    const std::string_view width = reading.ini.ReadValue(section, SirkaNa1.name, SirkaNa1.def);
    const std::string_view height = reading.ini.ReadValue(section, VyskaNa1.name, VyskaNa1.def);
    NumberList tiling(TilingText(width, height));
    return ReadAt(
        [&] {
            const bool inWidth = tiling.Position() <= width.size();
            return PlaceOf(reading, section, inWidth ? SirkaNa1.name : VyskaNa1.name);
        },
        [&] {
            const double tilesPerUnitW = tiling.Next();
            return std::array<double, 2>{tilesPerUnitW, tiling.Next()};
        });
}

void ReadMaterial(const Reading& reading, const std::string& section,
                  const TTextureFolder& textureFolder, const FolderFiles& folderFiles,
                  const TextureLoader& loadTexture) {
    const IniFile& ini = reading.ini;
    const auto [tilesPerUnitW, tilesPerUnitH] = ReadTilings(reading, section);
    const bool passable = ini.ReadBool(section, Pruchozi.name, IntegerDefault(Pruchozi) != 0);
    const bool transparent = ini.ReadBool(section, Pruhledny.name, IntegerDefault(Pruhledny) != 0);
    const int32_t id = ini.ReadInt(section, ID.name, IntegerDefault(ID));
    std::string fileName =
        TextureFilePath(textureFolder, ini.ReadValue(section, Soubor.name, Soubor.def));

    TScene& scene = reading.scene;
    TSceneSources& sources = reading.sources;
    const bool added = reading.mayOpen(fileName) &&
                       AddMaterial(scene, loadTexture, fileName, id, transparent, tilesPerUnitW,
                                   tilesPerUnitH, passable, &folderFiles, !reading.filtered);
    if (added) sources.materialSections.push_back(sources.materials.size());
    sources.materials.push_back({section, ini.SectionLine(section).value_or(0), std::move(fileName),
                                 id,
                                 added ? std::optional(scene.Materials.size() - 1) : std::nullopt});
}

// ---------------------------------------------------------------------------------------------
// Objects.

TVertex NextVertex(NumberList& numbers) {
    TVertex v;
    v.x = numbers.Next();
    v.y = numbers.Next();
    v.z = numbers.Next();
    return v;
}

// Every wall made since the last object's names that object, the last one read, as the given
// face. A wall left out for want of memory has no entry.
void NameWalls(const TScene& scene, TSceneSources& sources, uint8_t face) {
    TObjectSource& object = sources.objects.back();
    while (sources.walls.size() < scene.Walls.size()) {
        sources.walls.push_back({uint32_t(sources.objects.size() - 1), face});
        ++object.wallCount;
    }
}

// A box's faces: the sides 1 to 4 going round it, then the bottom 5 and the top 6. Each face is
// built from the box's two bounds per axis, so its corners share its plane's coordinate exactly.
// The numbers are taken in the order BoxLayout gives them, after the material's.
void ReadBox(TScene& scene, TSceneSources& sources, NumberList& numbers, const TMaterial* material,
             const std::string& key) {
    static_assert(BoxLayout::Origin == MaterialNumber + 1 &&
                  BoxLayout::Sizes == BoxLayout::Origin + 3 &&
                  BoxLayout::Faces == BoxLayout::Sizes + 3);
    const TVertex origin = NextVertex(numbers);
    const double sizeX = numbers.Next();
    const double sizeZ = numbers.Next();
    const double sizeY = numbers.Next();

    const double x0 = origin.x, x1 = origin.x + sizeX;
    const double y0 = origin.y, y1 = origin.y + sizeY;
    const double z0 = origin.z, z1 = origin.z + sizeZ;
    const std::array<std::array<TVertex, 4>, 6> faces = {{
        {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}},
        {{{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}},
        {{{x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}},
        {{{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}}},
        {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
        {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}},
    }};

    std::string faceName = key + '1';  // the key and the face's digit
    static_assert(std::tuple_size_v<decltype(faces)> == FaceCount);
    for (std::size_t face = 0; face < faces.size(); ++face) {
        faceName.back() = static_cast<char>('1' + face);
        // Only a flag of exactly 1 makes the face; a missing flag reads as 0.
        if (numbers.Next() != 1.0) continue;
        const auto& c = faces[face];
        const std::size_t before = scene.Walls.size();
        AddWall(scene, c[0], c[1], c[2], c[3], material, faceName);
        if (scene.Walls.size() > before) NameWalls(scene, sources, uint8_t(FaceFront + face));
    }
}

// The corners are taken in the order WallLayout gives them, after the material's number.
void ReadSingleWall(TScene& scene, TSceneSources& sources, NumberList& numbers,
                    const TMaterial* material, const std::string& key) {
    static_assert(WallLayout::FirstCorner == MaterialNumber + 1);
    std::array<TVertex, WallLayout::Corners> corners;
    for (TVertex& corner : corners) corner = NextVertex(numbers);
    AddWall(scene, corners[0], corners[1], corners[2], corners[3], material, key);
    NameWalls(scene, sources, 0);
}

// FindMaterial's answers for the IDs the materials have: the first material of each ID, by its
// place in Materials. The materials are all read before the first object, so one index serves
// every wall; a scene of thousands of boxes would otherwise walk the material list once per box.
class MaterialIndex {
  public:
    explicit MaterialIndex(const TScene& scene) {
        for (std::size_t i = 0; i < scene.Materials.size(); ++i)
            first_.try_emplace(scene.Materials[i].ID, i);
    }
    std::optional<std::size_t> Find(int64_t id) const {
        const auto found = first_.find(id);
        if (found == first_.end()) return std::nullopt;
        return found->second;
    }

  private:
    std::unordered_map<int64_t, std::size_t> first_;
};

// The walls of one object's value, and its record: the kind is the key's first character as
// written, "k" a box, "o" one wall; any other key is ignored once its material number has been
// read. find gives the material's place in materials for a number.
template <typename Find>
void MakeObject(TScene& scene, TSceneSources& sources, const std::deque<TMaterial>& materials,
                const Find& find, const IniValue& object) {
    // Recorded before its numbers, so that one that fails is named too.
    const TObjectType type = ObjectTypeOf(object.name);
    TObjectSource& source = sources.objects.emplace_back(
        TObjectSource{object.name, object.line, type, 0, {}, scene.Walls.size(), 0});
    NumberList numbers = NumberList::Over(object.value);
    source.materialNumber = RoundHalfEven(numbers.Next());
    source.material = find(source.materialNumber);
    const TMaterial* material = source.material ? &materials[*source.material] : nullptr;
    if (type == TObjectType::Box) {
        ReadBox(scene, sources, numbers, material, object.name);
    } else if (type == TObjectType::Wall) {
        ReadSingleWall(scene, sources, numbers, material, object.name);
    }
}

void ReadObject(const Reading& reading, const MaterialIndex& materials, const IniValue& object) {
    TSceneSources& sources = reading.sources;
    ReadAt(
        [&] {
            return TValuePlace{sources.file, object.line, std::string(Objects), object.name};
        },
        [&] {
            MakeObject(
                reading.scene, sources, reading.scene.Materials,
                [&](int64_t id) { return materials.Find(id); }, object);
        });
}

// Room for every wall the objects can make, so that thousands of walls cost one allocation.
std::size_t MostWalls(const std::vector<IniValue>& objects) {
    std::size_t walls = 0;
    for (const IniValue& object : objects) {
        if (!object.value.empty()) walls += static_cast<std::size_t>(MostObjectWalls(object.name));
    }
    return walls;
}

}  // namespace

TValuePlace PlaceOf(const IniFile& ini, std::string_view file, std::string_view section,
                    std::string_view key) {
    std::optional<int> line = ini.KeyLine(section, key);
    if (!line) line = ini.SectionLine(section);
    return {std::string(file), line.value_or(0), std::string(section), std::string(key)};
}

std::vector<std::string> TSceneSources::Files() const {
    std::vector<std::string> files{file};
    for (const TMaterialSource& material : materials) files.push_back(material.fileName);
    return files;
}

TSceneSources LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture,
                        const TextureFileFilter& mayOpen) {
    TSceneSources sources;
    ReadScene(scene, sources, IniFile::Load(path), path, loadTexture, mayOpen);
    return sources;
}

void ReadScene(TScene& scene, TSceneSources& sources, const IniFile& ini, std::string_view path,
               const TextureLoader& loadTexture, const TextureFileFilter& mayOpen) {
    scene.Materials.clear();
    scene.Walls.clear();
    sources = TSceneSources{};
    sources.file = std::string(path);
    const TTextureFolder textureFolder = TextureFolder(ini, path);
    sources.textureFolder = ResolvedTextureFolder(textureFolder);
    const Reading reading{scene, ini, sources,
                          mayOpen ? mayOpen : [](const std::string&) { return true; },
                          bool(mayOpen)};

    ReadGlobals(reading);

    // The kind tests are case-sensitive although the lookups are not: "Mzed" is no material.
    const std::vector<std::string> sections = ini.SectionNames();
    const auto materialCount = static_cast<std::size_t>(std::count_if(
        sections.begin(), sections.end(), [](const auto& s) { return IsMaterialSection(s); }));
    // One listing of the texture folder instead of a stat per material, when it is not much
    // larger than the materials are many.
    const FolderFiles folderFiles(materialCount > 1 && !mayOpen ? sources.textureFolder : "",
                                  8 * materialCount);
    for (const std::string& section : sections) {
        if (IsMaterialSection(section)) {
            ReadMaterial(reading, section, textureFolder, folderFiles, loadTexture);
        }
    }
    const MaterialIndex materials(scene);
    const std::vector<IniValue> objects = ini.ListedValues(Objects);
    const std::size_t mostWalls = MostWalls(objects);
    scene.Walls.reserve(mostWalls);
    sources.walls.reserve(mostWalls);
    for (const IniValue& object : objects) {
        if (!object.value.empty()) ReadObject(reading, materials, object);
    }
}

TWallList ObjectWalls(const TScene& scene, const std::string& key, std::string_view value) {
    TScene made;
    made.SceneScale = scene.SceneScale;
    TSceneSources sources;
    const auto find = [&scene](int64_t id) -> std::optional<std::size_t> {
        const TMaterial* material = FindMaterial(scene, id);
        if (!material) return std::nullopt;
        for (std::size_t i = 0; i < scene.Materials.size(); ++i)
            if (&scene.Materials[i] == material) return i;
        return std::nullopt;
    };
    MakeObject(made, sources, scene.Materials, find, IniValue{key, value, 0});
    return std::move(made.Walls);
}

NumberList::NumberList(std::string text) : owned_(std::move(text)), separator_(DecimalSeparator()) {
    UseLocaleSeparator(owned_);
}

NumberList NumberList::Over(std::string_view text) {
    // With "." as the separator there is nothing to replace, and no copy to make.
    if (DecimalSeparator() != '.') return NumberList(std::string(text));
    NumberList list{std::string()};
    list.borrowed_ = text;
    return list;
}

double NumberList::Next() {
    const std::string_view token =
        TakeToken(borrowed_ ? *borrowed_ : std::string_view(owned_), pos_);
    tokenStart_ = pos_ - token.size();
    return TokenValue(token, separator_);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t found; (found = text.find(from, pos)) != std::string_view::npos;
         pos = found + from.size()) {
        result.append(text.substr(pos, found - pos));
        result.append(to);
    }
    result.append(text.substr(pos));
    return result;
}
