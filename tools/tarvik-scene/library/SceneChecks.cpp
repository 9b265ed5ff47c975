// What a scene file does that its author may not mean: the findings of check, view and the plan.
//
// Two looks at each file: the model the reader loads, with where it found each record, and
// the file's names as IniFile holds them, with their lines and without the listing limit that
// hides those beyond 16384 bytes.
// A failed load is an "error:" line naming the section and key whose value failed;
// the warnings that need the whole model are then left out for that file.
#include "library/Findings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "library/Json.h"
#include "library/SceneLoad.h"
#include "library/StartCheck.h"
#include "library/WallChecks.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "scene/SceneReader.h"
#include "scene/SceneSchema.h"
#include "textures/TextureDecode.h"

namespace {

using namespace SceneSchema;

// The settings' initial keyboard speed: the pace at which the start position is tried.
constexpr double TrialKeySpeed = 10;

struct Place {
    std::string section;
    std::string key;                           // empty when the whole section is meant
    std::optional<int> line = std::nullopt;    // for a name the lookups would not find
    std::optional<TVertex> at = std::nullopt;  // where in the scene, for a finding about one
};

// The findings of one file, as editors and CI read them: "FILE:LINE: warning: text", with the
// line of the key or section named (the section's when the key is missing, none when neither
// is in the file).
class Warnings {
  public:
    Warnings(std::string path, const IniFile& ini, SceneFindings& findings)
        : path_(std::move(path)), ini_(ini), findings_(findings) {}

    void Add(const Place& place, const std::string& text) {
        if (place.at) findings_.places.push_back({findings_.warnings.size(), *place.at});
        findings_.warnings.push_back(FindingLine(PlaceInFile(place), "warning", text));
    }

  private:
    TValuePlace PlaceInFile(const Place& place) const {
        std::optional<int> line = place.line;
        if (!line && !place.key.empty()) line = ini_.KeyLine(place.section, place.key);
        if (!line) line = ini_.SectionLine(place.section);
        return {path_, line.value_or(0), place.section, place.key};
    }

    std::string path_;
    const IniFile& ini_;
    SceneFindings& findings_;
};

// A length worked out from the file's numbers, without the last digits of rounding.
std::string Length(double value) {
    return ShortestNumber(std::round(value * 1e9) / 1e9);
}

std::string Vertex(const TVertex& v) {
    return "(" + ShortestNumber(v.x) + " " + ShortestNumber(v.y) + " " + ShortestNumber(v.z) + ")";
}

bool IsWallOrBox(std::string_view key) {
    return key.starts_with(Box.prefix) || key.starts_with(Wall.prefix);
}

// ---------------------------------------------------------------------------------------------
// Names: what the reader does not take for what the author may have meant.

// Names past the listing limit: those not listed, and the last listed one when it was cut.
template <typename Report>
void CheckListing(const std::vector<std::string>& listed, const std::vector<IniName>& held,
                  Report report) {
    if (!listed.empty() && listed.size() <= held.size() &&
        listed.back() != held[listed.size() - 1].name)
        report(held[listed.size() - 1],
               "cut short to " + Quoted(listed.back()) +
                   " by the 16384-byte name listing: looked up under that name");
    for (std::size_t i = listed.size(); i < held.size(); ++i)
        report(held[i], "beyond the 16384-byte name listing: never read");
}

void CheckSectionNames(const std::vector<IniName>& sections, Warnings& warnings) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const IniName& section = sections[i];
        const Place place{std::string(section.name), "", section.line};
        if (section.name.starts_with('M'))
            warnings.Add(place,
                         "the name begins with \"M\": not a material (material sections begin "
                         "with a lowercase \"m\")");
        const auto first = std::find_if(
            sections.begin(), sections.begin() + long(i),
            [&](const IniName& earlier) { return EqualNoCase(earlier.name, section.name); });
        if (first != sections.begin() + long(i))
            warnings.Add(place, "the section appears again (first on line " +
                                    std::to_string(first->line) +
                                    "): only the keys of the first are read");
    }
}

void CheckNames(const IniFile& ini, Warnings& warnings) {
    const std::vector<IniName> sections = ini.AllSectionNames();
    CheckSectionNames(sections, warnings);

    CheckListing(
        ini.SectionNames(), sections, [&](const IniName& section, const std::string& text) {
            if (IsMaterialSection(section.name))
                warnings.Add({std::string(section.name), "", section.line}, "material " + text);
        });
    const std::string objects(Objects);
    CheckListing(ini.KeyNames(Objects), ini.AllKeyNames(Objects),
                 [&](const IniName& key, const std::string& text) {
                     warnings.Add({objects, std::string(key.name), key.line}, "object " + text);
                 });

    for (const std::string& key : ini.KeyNames(Objects)) {
        if (IsWallOrBox(key) || ini.ReadValue(Objects, key, "").empty()) continue;
        warnings.Add({objects, key}, "the key begins with " + Quoted(key.substr(0, 1)) +
                                         ", neither \"k\" (box) nor \"o\" (wall): the object is "
                                         "ignored");
    }
}

// ---------------------------------------------------------------------------------------------
// The loaded model.

void CheckTexture(const TMaterialSource& section, const TextureOutcome& outcome,
                  Warnings& warnings) {
    const Place place{section.section, std::string(Soubor.name)};
    if (outcome.messageText) {
        warnings.Add(place, "texture " + Quoted(section.fileName) +
                                " not read: " + outcome.messageCaption.value_or("") + ": " +
                                *outcome.messageText + " (the walls are drawn untextured)");
    } else if (!outcome.image) {
        const bool known = TextureFormatOf(section.fileName) != TextureFormat::None;
        warnings.Add(place, "texture " + Quoted(section.fileName) +
                                (known ? " gave no image" : " is no .bmp, .jpg or .tga file") +
                                " (the walls are drawn untextured)");
    }
}

// Materials: left out, unreadable textures, duplicate IDs. Returns the IDs left out.
std::set<int64_t> CheckMaterials(const SceneLoad& load, Warnings& warnings) {
    std::set<int64_t> leftOut;
    std::map<int32_t, std::string> firstWithId;
    for (const TMaterialSource& section : load.sources.materials) {
        if (!section.material) {
            warnings.Add({section.section, std::string(Soubor.name)},
                         "texture file " + Quoted(section.fileName) +
                             " not found: the material (ID " + std::to_string(section.id) +
                             ") is left out");
            leftOut.insert(section.id);
            continue;
        }
        if (*section.material < load.textures.size())
            CheckTexture(section, load.textures[*section.material], warnings);
        const auto [first, added] = firstWithId.try_emplace(section.id, section.section);
        if (!added)
            warnings.Add({section.section, std::string(ID.name)},
                         "material ID " + std::to_string(section.id) + " is taken by [" +
                             first->second + "] already: walls use that one");
    }
    return leftOut;
}

// Transparent walls write depth, and materials are drawn in list order: the walls of an opaque
// material drawn later are hidden wherever a transparent wall lies in front of them.
void CheckDrawingOrder(const SceneLoad& load, Warnings& warnings) {
    const auto& materials = load.scene.Materials;
    const auto section = [&](auto material) {
        return load.sources.SectionOf(std::size_t(material - materials.begin())).section;
    };
    for (auto glass = materials.begin(); glass != materials.end(); ++glass) {
        if (!glass->Transparent) continue;
        const auto opaque =
            std::find_if(glass, materials.end(), [](const TMaterial& m) { return !m.Transparent; });
        if (opaque == materials.end()) continue;
        const std::string& later = section(opaque);
        warnings.Add({section(glass), std::string(Pruhledny.name)},
                     "transparent, but listed before the opaque [" + later + "]: walls of [" +
                         later +
                         "] behind its walls are hidden there (the background shows "
                         "through instead); list transparent materials last");
    }
}

// A key the lookups did not find (one cut short by the listing) takes its section's line.
Place ObjectPlace(const TObjectSource& object) {
    return {std::string(Objects), object.key,
            object.line ? std::optional(object.line) : std::nullopt};
}

TVertex Centre(const TZed& wall) {
    return {(wall.P1.x + wall.P2.x + wall.P3.x + wall.P4.x) / 4,
            (wall.P1.y + wall.P2.y + wall.P3.y + wall.P4.y) / 4,
            (wall.P1.z + wall.P2.z + wall.P3.z + wall.P4.z) / 4};
}

// The middle of the walls an object made; nothing when it made none.
std::optional<TVertex> ObjectCentre(const SceneLoad& load, std::size_t object) {
    TVertex sum;
    int walls = 0;
    for (std::size_t i = 0; i < load.scene.Walls.size(); ++i) {
        if (load.sources.wallObjects[i] != object) continue;
        const TVertex centre = Centre(load.scene.Walls[i]);
        sum = {sum.x + centre.x, sum.y + centre.y, sum.z + centre.z};
        ++walls;
    }
    if (walls == 0) return std::nullopt;
    return TVertex{sum.x / walls, sum.y / walls, sum.z / walls};
}

// How the findings name a wall: its object's key and line as the reader found them.
class WallNames {
  public:
    WallNames(const TScene& scene, const TSceneSources& sources)
        : scene_(scene), sources_(sources) {}

    Place PlaceOf(std::size_t wall) const {
        Place place = ObjectPlace(sources_.ObjectOf(wall));
        place.at = Centre(scene_.Walls[wall]);
        return place;
    }
    // "the wall", or "face k12" of a box.
    std::string Subject(std::size_t wall) const {
        return IsFace(wall) ? "face " + scene_.Walls[wall].Name : "the wall";
    }
    // The object a wall belongs to, named as the findings name theirs: "[Objekty] k1".
    std::string ObjectName(std::size_t wall) const {
        return "[" + std::string(Objects) + "] " + sources_.ObjectOf(wall).key;
    }
    // Another wall: "[Objekty] o1", or "[Objekty] k1 face k12" for a box face.
    std::string Other(std::size_t wall) const {
        return IsFace(wall) ? ObjectName(wall) + " face " + scene_.Walls[wall].Name
                            : ObjectName(wall);
    }

  private:
    bool IsFace(std::size_t wall) const {
        return scene_.Walls[wall].Name != sources_.ObjectOf(wall).key;
    }

    const TScene& scene_;
    const TSceneSources& sources_;
};

void CheckMaterialNumbers(const SceneLoad& load, const std::set<int64_t>& leftOut,
                          Warnings& warnings) {
    for (std::size_t i = 0; i < load.sources.objects.size(); ++i) {
        const TObjectSource& object = load.sources.objects[i];
        if (!IsWallOrBox(object.key) || FindMaterial(load.scene, object.materialNumber)) continue;
        const std::string why =
            leftOut.count(object.materialNumber) ? " (its texture file is missing)" : "";
        Place place = ObjectPlace(object);
        place.at = ObjectCentre(load, i);
        warnings.Add(place, "material " + std::to_string(object.materialNumber) +
                                " matches no material" + why +
                                ": the object is neither drawn nor solid");
    }
}

void CheckWallShapes(const TScene& scene, const WallNames& names, Warnings& warnings) {
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        const TZed& wall = scene.Walls[i];
        if (wall.Plane != PlaneNone || !wall.Material || wall.Material->Passable) continue;
        warnings.Add(names.PlaceOf(i),
                     names.Subject(i) + " lies in no axis plane: drawn, but it stops nothing");
    }
    for (const std::size_t i : DegenerateWalls(scene)) {
        const TZed& wall = scene.Walls[i];
        const bool stops = wall.Material && !wall.Material->Passable && wall.Plane != PlaneNone;
        warnings.Add(names.PlaceOf(i), names.Subject(i) +
                                           " has no area (its corners repeat or lie on one "
                                           "line): drawn as nothing" +
                                           (stops ? ", yet it can stop the walker" : ""));
    }
}

// Walls that the depth test cannot tell apart: the same corners, or one plane shared by two
// materials.
void CheckFlicker(const TScene& scene, const WallNames& names, Warnings& warnings) {
    for (const TWallPair& pair : IdenticalWalls(scene)) {
        warnings.Add(names.PlaceOf(pair.later),
                     names.Subject(pair.later) + " has the same four corners as " +
                         names.Other(pair.first) +
                         ": drawn twice in one place, the two flicker where they differ");
    }
    for (const TWallPair& pair : OverlappingWalls(scene)) {
        warnings.Add(names.PlaceOf(pair.later), names.Subject(pair.later) + " overlaps " +
                                                    names.Other(pair.first) +
                                                    " in the same plane with another material: "
                                                    "the two flicker where they overlap");
    }
}

void CheckStartPosition(const TScene& scene, const WallNames& names, Warnings& warnings) {
    const Place place{std::string(Globals), std::string(Start.name), std::nullopt, scene.StartPos};
    const std::string where = "the start position " + Vertex(scene.StartPos);
    if (const auto box = BoxAroundStart(scene)) {
        warnings.Add(place, where + " lies inside the closed box " +
                                names.ObjectName(box->faces.front()) +
                                ": its sides and top stop the walker, who can never leave it");
    }
    const StartReport report = CheckStart(scene, TrialKeySpeed);
    if (!report.settled) {
        warnings.Add(place, "no floor under " + where + ": the walker falls without end");
    } else if (report.canMove) {
        return;
    } else if (const auto ceiling = LowCeilingAboveStart(scene)) {
        const bool crouching = ceiling->height > scene.CrouchHeight;
        warnings.Add(
            place, "a ceiling, " + names.Other(ceiling->wall) + ", lies " +
                       Length(ceiling->height) + " above the feet at " + where +
                       ", lower than the standing eye height " + ShortestNumber(scene.StandHeight) +
                       (crouching ? ": the walker must crouch before he can move"
                                  : " and the crouching one " + ShortestNumber(scene.CrouchHeight) +
                                        ": the walker can never move"));
    } else {
        warnings.Add(place, "the walker cannot move from " + where +
                                ": every step is taken back (a floor lies at most 0.1 below "
                                "his feet, or between his feet and his head)");
    }
}

}  // namespace

std::string FindingLine(const TValuePlace& place, std::string_view kind, const std::string& text) {
    std::string out = place.file + (place.line ? ":" + std::to_string(place.line) : "") + ": ";
    out.append(kind).append(": [").append(place.section).append("]");
    if (!place.key.empty()) out += " " + place.key;
    return out + ": " + text;
}

std::string LoadFailureLine(const TValuePlace& place, const std::string& message) {
    return FindingLine(place, "error", "load fails: " + message);
}

SceneFindings FindSceneProblems(const std::string& path) {
    return CheckScene(LoadSceneWithoutGL(path, ReaderMessages::Keep), path);
}

SceneFindings CheckScene(const SceneLoad& load, const std::string& path) {
    SceneFindings findings;
    Warnings warnings(path, load.ini, findings);
    if (load.error) findings.loadFailure = LoadFailureLine(load.error->Place(), load.error->what());
    CheckNames(load.ini, warnings);
    if (!load.error) {
        const WallNames names(load.scene, load.sources);
        const std::set<int64_t> leftOut = CheckMaterials(load, warnings);
        CheckDrawingOrder(load, warnings);
        CheckMaterialNumbers(load, leftOut, warnings);
        CheckWallShapes(load.scene, names, warnings);
        CheckFlicker(load.scene, names, warnings);
        CheckStartPosition(load.scene, names, warnings);
    }
    return findings;
}
