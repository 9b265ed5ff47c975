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

std::string_view ReadGlobal(const IniFile& ini, const TSchemaKey& key) {
    return ini.ReadValue(Globals, key.name, key.def);
}

double ReadNumber(const IniFile& ini, const TSchemaKey& key) {
    return NumberList::Over(ReadGlobal(ini, key)).Next();
}

// Sets the scene parameters, every one again.
void ReadGlobals(TScene& scene, const IniFile& ini) {
    scene.SceneScale = ReadNumber(ini, Meritko);
    scene.StandHeight = ReadNumber(ini, Vyska);
    scene.CrouchHeight = ReadNumber(ini, Skrceni);

    NumberList start = NumberList::Over(ReadGlobal(ini, Start));
    scene.StartPos.x = start.Next();
    scene.StartPos.y = start.Next();
    scene.StartPos.z = start.Next();

    NumberList angles = NumberList::Over(ReadGlobal(ini, Natoceni));
    scene.StartPitch = angles.Next();
    scene.StartYaw = angles.Next();

    scene.JumpSpeed = ReadNumber(ini, Vyskok);
}

void ReadMaterial(TScene& scene, const IniFile& ini, const std::string& section,
                  const TTextureFolder& textureFolder, const FolderFiles& folderFiles,
                  const TextureLoader& loadTexture) {
    const auto value = [&](const TSchemaKey& key) {
        return ini.ReadValue(section, key.name, key.def);
    };
    // Both tilings come from one joined text, so "SirkaNa1" may hold both of them.
    NumberList tiling(TilingText(value(SirkaNa1), value(VyskaNa1)));
    const double tilesPerUnitW = tiling.Next();
    const double tilesPerUnitH = tiling.Next();

    const bool passable = ini.ReadBool(section, Pruchozi.name, false);
    const bool transparent = ini.ReadBool(section, Pruhledny.name, false);
    const int32_t id = ini.ReadInt(section, ID.name, 0);
    const std::string fileName = TextureFilePath(textureFolder, value(Soubor));

    AddMaterial(scene, loadTexture, fileName, id, transparent, tilesPerUnitW, tilesPerUnitH,
                passable, &folderFiles);
}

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

// The kind is the key's first character as written: "k" a box, "o" one wall; any other key is
// ignored once its material number has been read.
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

void ReadObject(TScene& scene, const MaterialIndex& materials, const std::string& key,
                std::string_view value) {
    if (value.empty()) return;

    NumberList numbers = NumberList::Over(value);
    const TMaterial* material = materials.Find(RoundHalfEven(numbers.Next()));
    if (key.starts_with(Box.prefix)) {
        ReadBox(scene, numbers, material, key);
    } else if (key.starts_with(Wall.prefix)) {
        ReadSingleWall(scene, numbers, material, key);
    }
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

void LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture) {
    ReadScene(scene, IniFile::Load(path), path, loadTexture);
}

void ReadScene(TScene& scene, const IniFile& ini, std::string_view path,
               const TextureLoader& loadTexture) {
    scene.Materials.clear();
    scene.Walls.clear();

    ReadGlobals(scene, ini);
    const TTextureFolder textureFolder = TextureFolder(ini, path);

    // The kind tests are case-sensitive although the lookups are not: "Mzed" is no material.
    const std::vector<std::string> sections = ini.SectionNames();
    const auto materialCount = static_cast<std::size_t>(std::count_if(
        sections.begin(), sections.end(), [](const auto& s) { return IsMaterialSection(s); }));
    // One listing of the texture folder instead of a stat per material, when it is not much
    // larger than the materials are many.
    const FolderFiles folderFiles(materialCount > 1 ? ResolvedTextureFolder(textureFolder) : "",
                                  8 * materialCount);
    for (const std::string& section : sections) {
        if (IsMaterialSection(section)) {
            ReadMaterial(scene, ini, section, textureFolder, folderFiles, loadTexture);
        }
    }
    const MaterialIndex materials(scene);
    const std::vector<IniValue> objects = ini.ListedValues(Objects);
    scene.Walls.reserve(MostWalls(objects));
    for (const IniValue& object : objects) {
        ReadObject(scene, materials, object.name, object.value);
    }
}

double NextNumber(std::string& text) {
    UseLocaleSeparator(text);
    std::size_t pos = 0;
    const std::string_view token = TakeToken(text, pos);
    const std::string taken(token);
    text.erase(0, pos);
    return TokenValue(taken, DecimalSeparator());
}

NumberList::NumberList(std::string text) : owned_(std::move(text)), separator_(DecimalSeparator()) {
    // NextNumber replaces every "." on each call; once is the same, as none are left after it.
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
