// The proof of an edit before it is written.
#include "library/ReadBack.h"

#include <cmath>
#include <limits>

#include "library/NumberText.h"
#include "library/SceneText.h"
#include "platform/Text.h"
#include "scene/SceneSchema.h"

namespace {

using SceneSchema::Objects;

// The scene the edited text makes, read as the window reads it but with no texture decoded.
struct TReadBack {
    explicit TReadBack(std::shared_ptr<TSceneRead> scene) : read(std::move(scene)) {}
    std::shared_ptr<TSceneRead> read;
    const IniFile& ini = *read->ini;
    TScene& scene = read->scene;
    TSceneSources& sources = read->sources;
    TextureOutcomes textures;  // none: only the numbers are compared
    SceneFacts Facts() const { return {ini, scene, sources, textures, nullptr}; }
};

// A count as authors read it: 2,047.
std::string Thousands(std::size_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// A number read back as meant. A coordinate of a scaled file is the file's number times the
// scale, which for some wanted values no double gives exactly: the nearest is written, an ulp
// or so apart. Anything further is another number.
bool ReadsAs(double read, double wanted) {
    if (read == wanted) return true;
    const double ulp =
        std::abs(std::nextafter(wanted, std::numeric_limits<double>::infinity()) - wanted);
    return std::abs(read - wanted) <= 2 * ulp;
}

std::optional<int32_t> MaterialIdOf(const TZed& wall) {
    return wall.Material ? std::optional(wall.Material->ID) : std::nullopt;
}

bool SameWall(const TZed& a, const TZed& b) {
    return a.P1 == b.P1 && a.P2 == b.P2 && a.P3 == b.P3 && a.P4 == b.P4 && a.Plane == b.Plane &&
           a.Name == b.Name && MaterialIdOf(a) == MaterialIdOf(b);
}

bool SameMaterial(const TMaterial& a, const TMaterial& b) {
    return a.ID == b.ID && a.FileName == b.FileName && a.Transparent == b.Transparent &&
           a.Passable == b.Passable && a.TilesPerUnitW == b.TilesPerUnitW &&
           a.TilesPerUnitH == b.TilesPerUnitH;
}

bool SameMaterials(const SceneFacts& before, const TReadBack& after) {
    const auto& was = before.sources.materials;
    const auto& is = after.sources.materials;
    if (was.size() != is.size() || before.scene.Materials.size() != after.scene.Materials.size())
        return false;
    for (std::size_t i = 0; i < was.size(); ++i)
        if (was[i].section != is[i].section || was[i].fileName != is[i].fileName ||
            was[i].id != is[i].id || was[i].material != is[i].material)
            return false;
    for (std::size_t i = 0; i < before.scene.Materials.size(); ++i)
        if (!SameMaterial(before.scene.Materials[i], after.scene.Materials[i])) return false;
    return true;
}

// An object the edit leaves alone reads as it did: the same kind, material number and walls.
bool ReadsAsBefore(const SceneFacts& before, const TObjectSource& was, const TReadBack& after,
                   const TObjectSource& is) {
    if (was.type != is.type || was.materialNumber != is.materialNumber ||
        was.wallCount != is.wallCount)
        return false;
    for (std::size_t i = 0; i < was.wallCount; ++i)
        if (!SameWall(before.scene.Walls[was.firstWall + i], after.scene.Walls[is.firstWall + i]))
            return false;
    return true;
}

// Why an object meant to read these numbers does not.
std::optional<std::string> NumbersRefusal(const TReadBack& after, std::size_t object,
                                          const TObjectNumbers& meant) {
    const TObjectSource& source = after.sources.objects[object];
    const std::optional<IniKeySpan> span = after.ini.KeySpan(Objects, source.key);
    if (span && span->valueCut)
        return source.key + "'s value would be longer than the reader reads (" +
               Thousands(MaxProfileValueLength) + " characters)";
    const std::optional<TObjectNumbers> numbers = ObjectNumbersOf(after.Facts(), object);
    if (!numbers || TypeOf(*numbers) != TypeOf(meant))
        return source.key + " would not read as the " +
               std::string(TypeOf(meant) == TObjectType::Box ? "box" : "wall") + " meant";
    const std::vector<double> wanted = ValueNumbers(meant);
    const std::vector<double> read = ValueNumbers(*numbers);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!ReadsAs(read[i], wanted[i]))
            return source.key + "'s number " + std::to_string(i + 1) + " would read as " +
                   ShortestNumber(read[i]) + ", not " + ShortestNumber(wanted[i]);
    return std::nullopt;
}

// A key as the lookups match it, without regard to case.
std::string Folded(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

// Why a new object would not be read at all.
std::string UnreadRefusal(const TReadBack& after, const std::string& key) {
    bool written = false;
    for (const IniName& name : after.ini.AllKeyNames(Objects)) written |= name.name == key;
    if (written)
        return "[Objekty] holds as many keys as the reader lists (" +
               Thousands(ProfileListingLimit) + " bytes of names): " + key +
               " would be written but never read";
    return key + " would not be read";
}

// A key listed twice is read twice from the line its lookup finds: what the edit meant for one
// object of a key, every object of that key reads. The numbers meant, by folded key.
std::map<std::string, const TObjectNumbers*> ChangedKeys(const SceneFacts& before,
                                                         const TEditIntent& intent) {
    std::map<std::string, const TObjectNumbers*> changedKeys;
    for (const auto& [object, numbers] : intent.changed)
        changedKeys.emplace(Folded(before.sources.objects[object].key), &numbers);
    return changedKeys;
}

// The objects whose values the edit changed, where it neither adds nor deletes any.
std::optional<std::vector<std::size_t>> ChangedObjects(const SceneFacts& before,
                                                       const TEditIntent& intent) {
    if (!intent.added.empty() || !intent.deleted.empty()) return std::nullopt;
    const auto changedKeys = ChangedKeys(before, intent);
    std::vector<std::size_t> objects;
    for (std::size_t i = 0; i < before.sources.objects.size(); ++i)
        if (changedKeys.contains(Folded(before.sources.objects[i].key))) objects.push_back(i);
    return objects;
}

std::optional<std::string> ObjectsRefusal(const SceneFacts& before, const TReadBack& after,
                                          const TEditIntent& intent) {
    // The objects the edited text should make, in the reader's order: those kept, then the new.
    struct Expected {
        std::optional<std::size_t> was;  // its place before; none for a new object
        const std::string* key;
        const TObjectNumbers* numbers;  // meant, for one changed or added
    };
    const std::map<std::string, const TObjectNumbers*> changedKeys = ChangedKeys(before, intent);
    std::set<std::string> deletedKeys;
    for (const std::size_t object : intent.deleted)
        deletedKeys.insert(Folded(before.sources.objects[object].key));
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < before.sources.objects.size(); ++i) {
        if (intent.deleted.contains(i)) continue;
        const std::string& key = before.sources.objects[i].key;
        const auto changed = changedKeys.find(Folded(key));
        expected.push_back({i, &key, changed == changedKeys.end() ? nullptr : changed->second});
    }
    for (const TAddedObject& added : intent.added)
        expected.push_back({std::nullopt, &added.key, &added.numbers});

    const auto& is = after.sources.objects;
    for (std::size_t j = 0; j < expected.size(); ++j) {
        const Expected& e = expected[j];
        if (j >= is.size() || is[j].key != *e.key)
            return e.was ? *e.key + " would no longer be read" : UnreadRefusal(after, *e.key);
        if (e.numbers) {
            if (auto refusal = NumbersRefusal(after, j, *e.numbers)) return refusal;
        } else if (!ReadsAsBefore(before, before.sources.objects[*e.was], after, is[j])) {
            if (deletedKeys.contains(Folded(*e.key)))
                return *e.key +
                       " is written more than once in [Objekty]: with the line read "
                       "gone, the next one would be read in its place";
            return *e.key + " would read otherwise than before";
        }
    }
    if (is.size() > expected.size())
        return is[expected.size()].key +
               " would be read too: is it written more than once in [Objekty]?";
    return std::nullopt;
}

std::optional<std::string> GlobalsRefusal(const TScene& before, const TScene& after,
                                          const TEditIntent& intent) {
    if (before.SceneScale != after.SceneScale || before.StandHeight != after.StandHeight ||
        before.CrouchHeight != after.CrouchHeight || before.JumpSpeed != after.JumpSpeed)
        return "The parameters in [Globals] would read otherwise than before";
    const TVertex place = intent.start ? intent.start->place : before.StartPos;
    const double yaw = intent.start ? intent.start->yaw : before.StartYaw;
    const double pitch = intent.start ? intent.start->pitch : before.StartPitch;
    if (after.StartPos != place || after.StartYaw != yaw || after.StartPitch != pitch)
        return "The start would read as " + ShortestNumber(after.StartPos.x) + " " +
               ShortestNumber(after.StartPos.y) + " " + ShortestNumber(after.StartPos.z) +
               " facing " + ShortestNumber(after.StartYaw) + "°, not as placed";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadBackRefusal(const SceneFacts& before, std::string_view edited,
                                           const TEditIntent& intent,
                                           std::shared_ptr<const TSceneRead>* readBack) {
    auto read = std::make_shared<TSceneRead>();
    read->ini = std::make_shared<const IniFile>(IniFile::Parse(edited));
    TReadBack after(read);
    // The materials whose textures the load before made are the ones that may be made again:
    // the file's existence is the reader's own test, and no texture is decoded.
    std::set<std::string> made;
    for (const TMaterialSource& material : before.sources.materials)
        if (material.material) made.insert(material.fileName);
    try {
        ReadScene(
            after.scene, after.sources, after.ini, before.sources.file,
            [](const std::string&, uint32_t&) {},
            [&made](const std::string& fileName) { return made.contains(fileName); });
    } catch (const SceneLoadError& failure) {
        const TValuePlace& place = failure.Place();
        return "The scene would no longer load: [" + place.section + "] " + place.key + " (line " +
               std::to_string(place.line) + "): " + failure.what();
    }
    if (!SameMaterials(before, after)) return "The materials would read otherwise than before";
    if (auto refusal = GlobalsRefusal(before.scene, after.scene, intent)) return refusal;
    if (auto refusal = ObjectsRefusal(before, after, intent)) return refusal;
    if (readBack) {
        read->changedObjects = ChangedObjects(before, intent);
        *readBack = std::move(read);
    }
    return std::nullopt;
}
