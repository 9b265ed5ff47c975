// check's findings of a loaded scene.
#include "library/SceneChecks.h"

#include <algorithm>
#include <map>
#include <set>

#include "library/StartCheck.h"
#include "library/WallChecks.h"
#include "platform/Text.h"
#include "scene/SceneSchema.h"
#include "textures/TextureDecode.h"
#include "window/UserSettings.h"

namespace {

using namespace SceneSchema;

// The pace at which the start position is tried: the settings' initial keyboard speed.
const double TrialKeySpeed = TUserSettings{}.keyboardSpeed;

// The findings of one load, gathered in order.
class Findings {
  public:
    explicit Findings(const SceneFacts& load) : load_(load) {}

    // The caller must have checked that the load has an error: its place is read here without a
    // test, as CheckScene does only on a failed load.
    void Add(Finding::LoadFails kind) {
        findings_.push_back({std::move(kind), load_.error->Place(), std::nullopt});
    }
    // A name as the file holds it, on its own line.
    template <typename Kind>
    void AddName(Kind kind, std::string_view section, std::string_view key, int line) {
        // The line comes from the caller's listing rather than from a lookup by name, so a second
        // section of the same name is reported where it stands and not where the first one does.
        findings_.push_back({std::move(kind),
                             {load_.sources.file, line, std::string(section), std::string(key)},
                             std::nullopt});
    }
    // A value, at the line where the reader finds it.
    template <typename Kind>
    void AddValue(Kind kind, std::string_view section, std::string_view key,
                  std::optional<TVertex> at = std::nullopt) {
        findings_.push_back(
            {std::move(kind), PlaceOf(load_.ini, load_.sources.file, section, key), at});
    }
    // An object, at its key's line as the reader read it.
    template <typename Kind>
    void AddObject(Kind kind, const TObjectSource& object, std::optional<TVertex> at) {
        // A line of 0 counts as none recorded; the place is then looked up by the key, as for a
        // value.
        TValuePlace place =
            object.line
                ? TValuePlace{load_.sources.file, object.line, std::string(Objects), object.key}
                : PlaceOf(load_.ini, load_.sources.file, Objects, object.key);
        findings_.push_back({std::move(kind), std::move(place), at});
    }

    // Moves the list out, so it is called once, after the last check has added its findings.
    std::vector<TFinding> Take() { return std::move(findings_); }

  private:
    // A reference, not a copy: the load must outlive this object.
    const SceneFacts& load_;
    std::vector<TFinding> findings_;
};

// ---------------------------------------------------------------------------------------------
// Names: what the reader does not take for what the author may have meant.

// Names past the listing limit: those not listed, and the last listed one when it was cut.
template <typename Report>
void CheckListing(const std::vector<std::string>& listed, const std::vector<IniName>& held,
                  Finding::Listed what, Report report) {
    // Both lists are compared by position, so they must run in the same order. With "Zed1", "Ze"
    // listed and "Zed1", "Zed2", "Zed3" held, "Ze" differs from "Zed2", which is reported as cut;
    // the loop below then reports "Zed3". The size test keeps the index inside held, and an empty
    // listing has no last name to compare.
    if (!listed.empty() && listed.size() <= held.size() &&
        listed.back() != held[listed.size() - 1].name)
        report(held[listed.size() - 1], Finding::CutByListing{what, listed.back()});
    // Starts after the last listed name, so a name reported as cut is not reported a second time
    // as beyond the listing. With nothing listed, every name held is reported.
    for (std::size_t i = listed.size(); i < held.size(); ++i)
        report(held[i], Finding::BeyondListing{what});
}

void CheckSectionNames(const std::vector<IniName>& sections, Findings& findings) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const IniName& section = sections[i];
        // Case counts here, while the search for an earlier section below disregards it: an "M1"
        // after an "m1" gets both findings.
        if (section.name.starts_with('M'))
            findings.AddName(Finding::CapitalSection{}, section.name, "", section.line);
        const auto first = std::find_if(
            sections.begin(), sections.begin() + long(i),
            [&](const IniName& earlier) { return EqualNoCase(earlier.name, section.name); });
        if (first != sections.begin() + long(i))
            findings.AddName(Finding::SectionAgain{first->line}, section.name, "", section.line);
    }
}

// Runs for a failed load too, and so looks only at the file's names and load.sources, not at
// load.scene.
void CheckNames(const SceneFacts& load, Findings& findings) {
    const IniFile& ini = load.ini;
    const std::vector<IniName> sections = ini.AllSectionNames();
    CheckSectionNames(sections, findings);

    CheckListing(ini.SectionNames(), sections, Finding::Listed::Material,
                 [&](const IniName& section, auto kind) {
                     // Judges the full name the file holds, not the cut one from the listing;
                     // sections that are not materials are passed over even when the limit drops
                     // them.
                     if (IsMaterialSection(section.name))
                         findings.AddName(kind, section.name, "", section.line);
                 });
    CheckListing(ini.KeyNames(Objects), ini.AllKeyNames(Objects), Finding::Listed::Object,
                 [&](const IniName& key, auto kind) {
                     findings.AddName(kind, Objects, key.name, key.line);
                 });
    for (const TObjectSource& object : load.sources.objects)
        if (object.type == TObjectType::Ignored)
            findings.AddObject(Finding::UnknownObjectKind{}, object, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// The loaded model.

void CheckTexture(const TMaterialSource& section, const TextureOutcome& outcome,
                  Findings& findings) {
    // A message takes precedence: it is reported whether or not there is an image, and the finding
    // without a message is made only when the image is missing too.
    if (outcome.messageText) {
        findings.AddValue(
            Finding::TextureNotRead{section.fileName, outcome.messageCaption.value_or(""),
                                    *outcome.messageText},
            section.section, Soubor.name);
    } else if (!outcome.image) {
        // Tells a file name of a recognised texture format that still gave no image from one whose
        // format is not recognised.
        const bool known = TextureFormatOf(section.fileName) != TextureFormat::None;
        findings.AddValue(Finding::TextureGaveNoImage{section.fileName, known}, section.section,
                          Soubor.name);
    }
}

// Materials: left out, unreadable textures, duplicate IDs. Returns the IDs left out.
std::set<int64_t> CheckMaterials(const SceneFacts& load, Findings& findings) {
    std::set<int64_t> leftOut;
    std::map<int32_t, std::string> firstWithId;
    for (const TMaterialSource& section : load.sources.materials) {
        // A section without a material has no place in scene.Materials, so its texture cannot be
        // looked up. It does not claim its ID either: if [m1] with ID 5 is left out and [m2] with
        // ID 5 is loaded, [m2] is not reported as a duplicate, though 5 still goes into leftOut.
        if (!section.material) {
            findings.AddValue(Finding::TextureFileMissing{section.fileName, section.id},
                              section.section, Soubor.name);
            leftOut.insert(section.id);
            continue;
        }
        // No outcome for the material skips only the texture check; its ID is still compared
        // below.
        if (const TextureOutcome* outcome =
                load.textures.Of(load.scene.Materials[*section.material]))
            CheckTexture(section, *outcome, findings);
        // try_emplace keeps the entry already there, so a third section with the same ID is also
        // reported against the first, not the second.
        const auto [first, added] = firstWithId.try_emplace(section.id, section.section);
        if (!added)
            findings.AddValue(Finding::MaterialIdTaken{section.id, first->second}, section.section,
                              ID.name);
    }
    return leftOut;
}

// Transparent walls write depth, and materials are drawn in list order: the walls of an opaque
// material drawn later are hidden wherever a transparent wall lies in front of them.
void CheckDrawingOrder(const SceneFacts& load, Findings& findings) {
    const auto& materials = load.scene.Materials;
    // Turns an iterator into its index in scene.Materials, by which SectionOf finds the section
    // that made the material.
    const auto section = [&](auto material) {
        return load.sources.SectionOf(std::size_t(material - materials.begin())).section;
    };
    for (auto glass = materials.begin(); glass != materials.end(); ++glass) {
        if (!glass->Transparent) continue;
        // The search may start at the transparent material itself, since it cannot match. Each
        // transparent material gets at most one finding, naming the nearest opaque one after it:
        // in the order glass A, glass B, opaque C, opaque D, both A and B name C.
        const auto opaque =
            std::find_if(glass, materials.end(), [](const TMaterial& m) { return !m.Transparent; });
        if (opaque == materials.end()) continue;
        findings.AddValue(Finding::TransparentBeforeOpaque{section(opaque)}, section(glass),
                          Pruhledny.name);
    }
}

TVertex Centre(const TZed& wall) {
    return {(wall.P1.x + wall.P2.x + wall.P3.x + wall.P4.x) / 4,
            (wall.P1.y + wall.P2.y + wall.P3.y + wall.P4.y) / 4,
            (wall.P1.z + wall.P2.z + wall.P3.z + wall.P4.z) / 4};
}

// The middle of the walls an object made; nothing when it made none.
std::optional<TVertex> ObjectCentre(const TScene& scene, const TObjectSource& object) {
    // Also keeps the division by the wall count below from dividing by zero.
    if (object.wallCount == 0) return std::nullopt;
    TVertex sum;
    for (std::size_t i = object.firstWall; i < object.firstWall + object.wallCount; ++i) {
        const TVertex centre = Centre(scene.Walls[i]);
        sum = {sum.x + centre.x, sum.y + centre.y, sum.z + centre.z};
    }
    // The mean of the walls' centres, each wall counting the same whatever its size: centres at x
    // 0 and 10 give 5.
    const double walls = double(object.wallCount);
    return TVertex{sum.x / walls, sum.y / walls, sum.z / walls};
}

// How the findings name a wall and where it lies: its object as the reader read it.
class Walls {
  public:
    explicit Walls(const SceneFacts& load) : load_(load) {}

    TWallName Name(std::size_t wall) const {
        // Only a wall with a face number other than 0 carries its own name; for the others the
        // object's key has to do.
        const bool face = load_.sources.walls[wall].face != 0;
        return {wall, load_.sources.ObjectOf(wall).key,
                face ? std::optional(load_.scene.Walls[wall].Name) : std::nullopt};
    }
    template <typename Kind>
    void Add(Findings& findings, Kind kind, std::size_t wall) const {
        // The finding stands on the object's line but is placed at this wall's centre, not the
        // object's, so the faces of one object can be told apart.
        findings.AddObject(std::move(kind), load_.sources.ObjectOf(wall),
                           Centre(load_.scene.Walls[wall]));
    }

  private:
    const SceneFacts& load_;
};

void CheckMaterialNumbers(const SceneFacts& load, const std::set<int64_t>& leftOut,
                          Findings& findings) {
    for (const TObjectSource& object : load.sources.objects) {
        // Ignored objects already have their finding from CheckNames.
        if (object.type == TObjectType::Ignored || object.material) continue;
        findings.AddObject(
            Finding::NoSuchMaterial{object.materialNumber, leftOut.contains(object.materialNumber)},
            object, ObjectCentre(load.scene, object));
    }
}

void CheckWallShapes(const TScene& scene, const Walls& walls, Findings& findings) {
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        const TZed& wall = scene.Walls[i];
        // Only walls with an impassable material and no plane are reported as slanted; a wall
        // without a material is passed over.
        if (wall.Plane != PlaneNone || !wall.Material || wall.Material->Passable) continue;
        walls.Add(findings, Finding::Slanted{walls.Name(i)}, i);
    }
    for (const std::size_t i : DegenerateWalls(scene)) {
        const TZed& wall = scene.Walls[i];
        // True only for an impassable wall that has a plane. One without a plane gets false here,
        // and has already been reported as slanted by the loop above.
        const bool stops = wall.Material && !wall.Material->Passable && wall.Plane != PlaneNone;
        walls.Add(findings, Finding::NoArea{walls.Name(i), stops}, i);
    }
}

// Walls that the depth test cannot tell apart: the same corners, or one plane shared by two
// materials.
void CheckFlicker(const TScene& scene, const Walls& walls, Findings& findings) {
    // The finding goes to the later wall of the pair and names the first as its counterpart, so a
    // pair is reported once.
    for (const TWallPair& pair : IdenticalWalls(scene))
        walls.Add(findings, Finding::SameCorners{walls.Name(pair.later), walls.Name(pair.first)},
                  pair.later);
    for (const TWallPair& pair : OverlappingWalls(scene))
        walls.Add(findings, Finding::Overlaps{walls.Name(pair.later), walls.Name(pair.first)},
                  pair.later);
}

void CheckStartPosition(const SceneFacts& load, const Walls& walls, Findings& findings) {
    const TScene& scene = load.scene;
    const TVertex& start = scene.StartPos;
    const auto add = [&](auto kind) { findings.AddValue(kind, Globals, Start.name, start); };
    // Does not end the check: a start in a closed box is still tried below and may get a second
    // finding.
    if (const auto box = BoxAroundStart(scene, load.sources))
        add(Finding::StartInClosedBox{start, load.sources.objects[box->object].key});
    const StartReport report = CheckStart(scene, TrialKeySpeed);
    if (!report.settled) {
        // Tested before the movement, so a start with no floor gets this finding alone and not one
        // about being stuck.
        add(Finding::NoFloorUnderStart{start});
    } else if (report.canMove) {
        return;
    } else if (const auto ceiling = LowCeilingAboveStart(scene)) {
        // The ceiling is looked for only once the start has settled and cannot move; a low ceiling
        // that leaves room to move is not reported.
        add(Finding::LowCeiling{start, walls.Name(ceiling->wall), ceiling->height,
                                scene.StandHeight, scene.CrouchHeight});
    } else {
        add(Finding::StartStuck{start});
    }
}

}  // namespace

std::vector<TFinding> CheckScene(const SceneFacts& load) {
    Findings findings(load);
    // A failed load yields this finding first, then those about names; the checks of the model are
    // skipped.
    if (load.error) findings.Add(Finding::LoadFails{load.error->what()});
    CheckNames(load, findings);
    if (!load.error) {
        const Walls walls(load);
        // Must come before CheckMaterialNumbers, which needs the left-out IDs. The order of the
        // calls is also the order of the findings.
        const std::set<int64_t> leftOut = CheckMaterials(load, findings);
        CheckDrawingOrder(load, findings);
        CheckMaterialNumbers(load, leftOut, findings);
        CheckWallShapes(load.scene, walls, findings);
        CheckFlicker(load.scene, walls, findings);
        CheckStartPosition(load, walls, findings);
    }
    return findings.Take();
}
