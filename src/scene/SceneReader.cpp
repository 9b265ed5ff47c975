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
};

TValuePlace PlaceOf(const Reading& reading, std::string_view section, std::string_view key) {
    const IniFile& ini = reading.ini;
    std::optional<int> line = ini.KeyLine(section, key);
    if (!line) line = ini.SectionLine(section);
    return {reading.sources.file, line.value_or(0), std::string(section), std::string(key)};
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

// The numbers of one parameter, as many as the format gives it (at most three).
std::array<double, 3> ReadNumbers(const Reading& reading, const TSchemaKey& key) {
    return ReadAt([&] { return PlaceOf(reading, Globals, key.name); },
                  [&] {
                      NumberList numbers =
                          NumberList::Over(reading.ini.ReadValue(Globals, key.name, key.def));
                      std::array<double, 3> values{};
                      for (int i = 0; i < key.numbers; ++i) values[std::size_t(i)] = numbers.Next();
                      return values;
                  });
}

double ReadNumber(const Reading& reading, const TSchemaKey& key) {
    return ReadNumbers(reading, key)[0];
}

// Sets the scene parameters, every one again.
void ReadGlobals(const Reading& reading) {
    TScene& scene = reading.scene;
    scene.SceneScale = ReadNumber(reading, Meritko);
    scene.StandHeight = ReadNumber(reading, Vyska);
    scene.CrouchHeight = ReadNumber(reading, Skrceni);

    const auto start = ReadNumbers(reading, Start);
    scene.StartPos = {start[0], start[1], start[2]};

    const auto angles = ReadNumbers(reading, Natoceni);
    scene.StartPitch = angles[0];
    scene.StartYaw = angles[1];

    scene.JumpSpeed = ReadNumber(reading, Vyskok);
}

// ---------------------------------------------------------------------------------------------
// Materials.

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
    const bool passable = ini.ReadBool(section, Pruchozi.name, false);
    const bool transparent = ini.ReadBool(section, Pruhledny.name, false);
    const int32_t id = ini.ReadInt(section, ID.name, 0);
    std::string fileName =
        TextureFilePath(textureFolder, ini.ReadValue(section, Soubor.name, Soubor.def));

    TScene& scene = reading.scene;
    TSceneSources& sources = reading.sources;
    const bool added = AddMaterial(scene, loadTexture, fileName, id, transparent, tilesPerUnitW,
                                   tilesPerUnitH, passable, &folderFiles);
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

// A box's faces: the sides 1 to 4 going round it, then the bottom 5 and the top 6. Each face is
// built from the box's two bounds per axis, so its corners share its plane's coordinate exactly.
void ReadBox(TScene& scene, NumberList& numbers, const TMaterial* material,
             const std::string& key) {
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
    for (std::size_t face = 0; face < faces.size(); ++face) {
        faceName.back() = static_cast<char>('1' + face);
        // Only a flag of exactly 1 makes the face; a missing flag reads as 0.
        if (numbers.Next() != 1.0) continue;
        const auto& c = faces[face];
        AddWall(scene, c[0], c[1], c[2], c[3], material, faceName);
    }
}

void ReadSingleWall(TScene& scene, NumberList& numbers, const TMaterial* material,
                    const std::string& key) {
    const TVertex p1 = NextVertex(numbers);
    const TVertex p2 = NextVertex(numbers);
    const TVertex p3 = NextVertex(numbers);
    const TVertex p4 = NextVertex(numbers);
    AddWall(scene, p1, p2, p3, p4, material, key);
}

// FindMaterial's answers for the IDs the materials have: the first material of each ID. The
// materials are all read before the first object, so one index serves every wall; a scene of
// thousands of boxes would otherwise walk the material list once per box.
class MaterialIndex {
  public:
    explicit MaterialIndex(const TScene& scene) {
        for (const TMaterial& material : scene.Materials)
            first_.try_emplace(material.ID, &material);
    }
    const TMaterial* Find(int64_t id) const {
        const auto found = first_.find(id);
        return found == first_.end() ? nullptr : found->second;
    }

  private:
    std::unordered_map<int64_t, const TMaterial*> first_;
};

// The kind is the key's first character as written: "k" a box, "o" one wall; any other key is
// ignored once its material number has been read.
void ReadObject(const Reading& reading, const MaterialIndex& materials, const IniValue& object) {
    TScene& scene = reading.scene;
    TSceneSources& sources = reading.sources;
    // Every wall made names its object, those of an object that fails part way included. A
    // wall left out for want of memory has no entry.
    const auto nameWalls = [&] {
        if (sources.objects.empty()) return;
        sources.wallObjects.resize(scene.Walls.size(), uint32_t(sources.objects.size() - 1));
    };
    try {
        ReadAt(
            [&] {
                return TValuePlace{sources.file, object.line, std::string(Objects), object.name};
            },
            [&] {
                NumberList numbers = NumberList::Over(object.value);
                const int64_t materialNumber = RoundHalfEven(numbers.Next());
                const TMaterial* material = materials.Find(materialNumber);
                sources.objects.push_back({object.name, object.line, materialNumber});
                if (object.name.starts_with(Box.prefix)) {
                    ReadBox(scene, numbers, material, object.name);
                } else if (object.name.starts_with(Wall.prefix)) {
                    ReadSingleWall(scene, numbers, material, object.name);
                }
            });
    } catch (const SceneLoadError&) {
        nameWalls();
        throw;
    }
    nameWalls();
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

std::vector<std::string> TSceneSources::Files() const {
    std::vector<std::string> files{file};
    for (const TMaterialSource& material : materials) files.push_back(material.fileName);
    return files;
}

TSceneSources LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture) {
    TSceneSources sources;
    ReadScene(scene, sources, IniFile::Load(path), path, loadTexture);
    return sources;
}

void ReadScene(TScene& scene, TSceneSources& sources, const IniFile& ini, std::string_view path,
               const TextureLoader& loadTexture) {
    scene.Materials.clear();
    scene.Walls.clear();
    sources = TSceneSources{};
    sources.file = std::string(path);
    const TTextureFolder textureFolder = TextureFolder(ini, path);
    sources.textureFolder = ResolvedTextureFolder(textureFolder);
    const Reading reading{scene, ini, sources};

    ReadGlobals(reading);

    // The kind tests are case-sensitive although the lookups are not: "Mzed" is no material.
    const std::vector<std::string> sections = ini.SectionNames();
    const auto materialCount = static_cast<std::size_t>(std::count_if(
        sections.begin(), sections.end(), [](const auto& s) { return IsMaterialSection(s); }));
    // One listing of the texture folder instead of a stat per material, when it is not much
    // larger than the materials are many.
    const FolderFiles folderFiles(materialCount > 1 ? sources.textureFolder : "",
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
    sources.wallObjects.reserve(mostWalls);
    for (const IniValue& object : objects) {
        if (!object.value.empty()) ReadObject(reading, materials, object);
    }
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
    return TokenValue(TakeToken(borrowed_ ? *borrowed_ : std::string_view(owned_), pos_),
                      separator_);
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
