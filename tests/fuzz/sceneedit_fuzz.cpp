// The scene text's edits, written by the file editor, on arbitrary scene files.
//
// The input is the scene text, then a line "#EDITS" and the bytes that choose the steps; an
// input without that line is all scene text, and its own bytes choose the steps too. A step is
// what the plan makes: a move, a new wall or box, a deletion, a duplicate, a material, the
// start, an undo or a redo. After each step:
// - an edit that is written changed only the bytes of its hunks, and its hunks lie within the
//   values (or lines) it edits, or are insertions where a step adds text;
// - the written file, read again by the scene reader, loads; each changed or added object reads
//   as the numbers the edit meant (scene units), each deleted one is gone (another listing of
//   its key, read from the key's next line, reads as before), and every other object, the
//   start and the materials read as before;
// - an edit refused, or one that changes nothing, leaves the file as it was;
// - an undo or redo gives back the exact text of the step it crosses.
// At the end every step is undone, which must give back the input's bytes.
//
// The read-back is judged here by the reader alone, whatever the editor checks itself: this
// target is what shows such a check holds. A fault is printed, then aborts.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/SceneFileEdits.h"
#include "library/SceneLoad.h"
#include "library/SceneText.h"
#include "platform/Errors.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "scene/SceneReader.h"
#include "scene/SceneSchema.h"

namespace {

using SceneSchema::Globals;
using SceneSchema::Objects;

constexpr std::string_view EditsMarker = "\n#EDITS\n";
constexpr std::size_t MostSteps = 24;
constexpr std::size_t MostObjectsPerStep = 3;
// A plan's coordinates: far beyond any scene an author draws, short of where a scaled number
// overflows for any sane "Meritko".
constexpr double MostCoordinate = 1e9;

// ---------------------------------------------------------------------------------------------
// The calls into the text edits and the file editor, in one place. The target thinks of an
// object as one list of numbers in scene units, in the value's order (the schema's layout);
// these few functions turn the editor's wall and box numbers into it and back.

namespace Layout {
constexpr std::size_t Material = 0;
constexpr std::size_t Corners = 1;   // a wall's four (x y z each), a box's one
constexpr std::size_t BoxSizes = 4;  // x z y
constexpr std::size_t BoxFaces = 7;  // six flags
constexpr std::size_t Count = 13;
}  // namespace Layout

std::optional<std::vector<double>> NumbersOf(const SceneFacts& facts, std::size_t object) {
    const std::optional<TObjectNumbers> numbers = ObjectNumbersOf(facts, object);
    if (!numbers) return std::nullopt;
    return ValueNumbers(*numbers);
}
void SetNumbers(TSceneEdit& edit, std::size_t object, TObjectType type,
                const std::vector<double>& numbers) {
    edit.SetNumbers(object, FromValueNumbers(type, numbers).value());
}
void AddObject(TSceneEdit& edit, TObjectType type, const std::vector<double>& numbers) {
    edit.Add(FromValueNumbers(type, numbers).value());
}
void DeleteObject(TSceneEdit& edit, std::size_t object) {
    edit.Delete(object);
}
void SetStartAndYaw(TSceneEdit& edit, const TVertex& start, double yaw) {
    edit.SetStart(start, yaw);
}
TEditOutcome Finished(const TSceneEdit& edit) {
    return edit.Finish();
}

TEditResult ApplyStep(TSceneFileEditor& editor, std::string_view basis, const TEditOutcome& edit,
                      const std::string& name) {
    return editor.Apply(basis, edit, name);
}
TEditResult UndoStep(TSceneFileEditor& editor) {
    return editor.Undo();
}
TEditResult RedoStep(TSceneFileEditor& editor) {
    return editor.Redo();
}

// ---------------------------------------------------------------------------------------------
// The folder the edited file lives in, made once: in memory where the system offers it, since
// every write is synced to disk.

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct FuzzFolder {
    std::filesystem::path path;
    std::string scene;

    FuzzFolder() {
        const std::filesystem::path shm = "/dev/shm";
        std::string pattern =
            ((::access(shm.c_str(), W_OK) == 0) ? shm : std::filesystem::temp_directory_path()) /
            "tarvik-sceneedit-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        scene = (path / "scene.tvk").string();
        // The seeds' texture files, so that their materials load; nothing decodes them.
        std::filesystem::create_directory(path / "textury");
        for (const char* name :
             {"textury/cihly.bmp", "textury/dlazba.jpg", "textury/bedna.jpg", "textury/zaves.bmp",
              "textury/sklo.tga", "t.bmp", "t.tga", "f.jpg", "f.bmp", "f.tga"})
            WriteFile(path / name, "");
        SetExecutableFolder(path.string() + "/");
        SetMessageBoxHandler([](const MessageBoxCall&) {});
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const FuzzFolder& Folder() {
    static const FuzzFolder folder;
    return folder;
}

// A fault ends the process: its folder goes first, since no destructor runs after abort.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(Folder().path, ignored);
    std::abort();
}

// The reader on the text, as the plan loads the file after each write.
void Load(SceneLoad& load, std::string_view text, const std::string& path) {
    load.ini = IniFile::Parse(text);
    load.error.reset();
    try {
        ReadScene(load.scene, load.sources, load.ini, path, [](const std::string&, uint32_t&) {});
    } catch (const SceneLoadError& failure) {
        load.error = failure;
    }
}

// ---------------------------------------------------------------------------------------------
// The bytes that choose the steps; past their end every byte reads 0.

class StepBytes {
  public:
    explicit StepBytes(std::string_view bytes) : bytes_(bytes) {}
    bool Done() const { return at_ >= bytes_.size(); }
    uint8_t Byte() { return at_ < bytes_.size() ? uint8_t(bytes_[at_++]) : 0; }
    std::size_t Below(std::size_t count) { return count == 0 ? 0 : Byte() % count; }

    // A coordinate as the plan gives it (scene units): mostly on a grid, sometimes any double
    // within reach.
    double Coordinate() {
        const uint8_t form = Byte();
        const double k = double(int8_t(Byte()));
        switch (form % 8) {
            case 0:
            case 1:
            case 2:
                return 0.1 * k;
            case 3:
                return 0.25 * k;
            case 4:
                return k / 3;
            case 5:
                return k * 1e-7;
            case 6:
                return k * 1000.5;
            default:
                break;
        }
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) && std::abs(value) <= MostCoordinate ? value : k;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------------------------
// An object as the reader reads it: its numbers cut from the value the reader's listing gives
// it, by the reader's number list, in scene units and the target's layout.

struct TObjectRead {
    std::string key;
    TObjectType type = TObjectType::Ignored;
    std::vector<double> numbers;
    std::optional<std::vector<double>> textNumbers;  // as the text edits read them
};

bool IsScaled(TObjectType type, std::size_t index) {
    if (index == Layout::Material) return false;
    return type == TObjectType::Wall || index < Layout::BoxFaces;
}

std::vector<TObjectRead> ObjectsRead(const SceneLoad& load) {
    const SceneFacts facts = load.Facts();
    const double scale = load.scene.SceneScale;
    std::vector<TObjectRead> objects;
    for (std::size_t i = 0; i < load.sources.objects.size(); ++i) {
        const TObjectSource& source = load.sources.objects[i];
        TObjectRead read{source.key, source.type, {double(source.materialNumber)}, {}};
        if (source.type != TObjectType::Ignored) {
            NumberList numbers = NumberList::Over(load.ini.ReadValue(Objects, source.key, ""));
            numbers.Next();  // the material, as the reader rounded it above
            try {
                for (std::size_t n = 1; n < Layout::Count; ++n) {
                    const double number = numbers.Next();
                    read.numbers.push_back(IsScaled(source.type, n) ? number * scale : number);
                }
            } catch (const AppError& failure) {
                Fail("the reader loaded " + source.key +
                     ", whose value does not read: " + failure.what());
            }
        }
        read.textNumbers = NumbersOf(facts, i);
        objects.push_back(std::move(read));
    }
    return objects;
}

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool Same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

bool Same(const std::optional<std::vector<double>>& a,
          const std::optional<std::vector<double>>& b) {
    return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

// Whether a number reads as meant: exactly, but for a scaled one in a scene whose scale no file
// number lands on exactly, where the nearest neighbour of the wanted value is as close as the
// file's numbers can come.
bool ReadsAsMeant(double read, double meant, bool scaled, double scale) {
    if (Same(read, meant)) return true;
    if (!scaled || scale == 1) return false;
    const double magnitude = std::abs(meant);
    return std::abs(read - meant) <=
           std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

bool ReadsAsMeant(const std::vector<double>& read, const std::vector<double>& meant,
                  TObjectType type, double scale) {
    if (read.size() != meant.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!ReadsAsMeant(read[i], meant[i], IsScaled(type, i), scale)) return false;
    return true;
}

std::string Shown(const std::vector<double>& numbers) {
    std::string text;
    char buffer[40];
    for (const double number : numbers) {
        std::snprintf(buffer, sizeof buffer, "%.17g ", number);
        text += buffer;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// One step: what it asks of the text, and what the file must read as once it is written.

struct TMeantObject {
    TObjectType type = TObjectType::Ignored;
    std::vector<double> numbers;
};

// A byte range of the text before the edit that a hunk may replace.
struct TRange {
    std::size_t start = 0, end = 0;
};

struct TStep {
    std::string name;
    TEditOutcome outcome;
    std::vector<std::pair<std::string, TMeantObject>> changed;  // by key
    std::vector<std::size_t> deleted;  // by the object's place in the load before
    std::vector<TMeantObject> added;
    std::optional<std::pair<TVertex, double>> start;  // the start and yaw meant
    std::vector<TRange> ranges;                       // where hunks may replace bytes
    bool inserts = false;                             // whether insertions go anywhere
};

TRange ValueRange(const IniFile& ini, std::string_view section, std::string_view key) {
    const std::optional<IniKeySpan> span = ini.KeySpan(section, key);
    return span ? TRange{span->valueStart, span->valueEnd} : TRange{};
}

// A line's bytes, and the line break before it, which a last line's deletion takes instead
// of its own.
TRange LineRange(const IniFile& ini, std::string_view key) {
    const std::optional<IniKeySpan> span = ini.KeySpan(Objects, key);
    if (!span) return {};
    return {span->lineStart >= 2 ? span->lineStart - 2 : 0, span->lineEnd};
}

// Distinct objects the plan can edit, chosen by the bytes.
std::vector<std::size_t> PickObjects(const SceneFacts& facts, StepBytes& bytes) {
    std::vector<std::size_t> editable;
    for (std::size_t i = 0; i < facts.sources.objects.size(); ++i)
        if (NumbersOf(facts, i)) editable.push_back(i);
    std::vector<std::size_t> picked;
    const std::size_t count = 1 + bytes.Below(MostObjectsPerStep);
    for (std::size_t n = 0; n < count && !editable.empty(); ++n) {
        const std::size_t at = bytes.Below(editable.size());
        picked.push_back(editable[at]);
        editable.erase(editable.begin() + std::ptrdiff_t(at));
    }
    return picked;
}

// The objects moved by one offset (a wall's four corners, a box's corner), or one number of
// each set, as a handle or a field sets it.
void Move(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    const bool reshape = bytes.Byte() % 4 == 0;
    const std::size_t index = 1 + bytes.Below(Layout::Count - 1);
    const double dx = bytes.Coordinate(), dy = bytes.Coordinate(), dz = bytes.Coordinate();
    for (const std::size_t object : PickObjects(facts, bytes)) {
        const TObjectSource& source = facts.sources.objects[object];
        std::vector<double> numbers = NumbersOf(facts, object).value();
        if (reshape) {
            numbers[index] = IsScaled(source.type, index) ? numbers[index] + dx : bytes.Byte() % 2;
        } else {
            const bool box = source.type == TObjectType::Box;
            for (std::size_t i = Layout::Corners; i < (box ? Layout::BoxSizes : numbers.size());
                 i += 3) {
                numbers[i] += dx;
                numbers[i + 1] += dy;
                numbers[i + 2] += dz;
            }
        }
        SetNumbers(edit, object, source.type, numbers);
        step.changed.push_back({source.key, {source.type, numbers}});
        step.ranges.push_back(ValueRange(facts.ini, Objects, source.key));
    }
}

double MaterialNumber(const SceneFacts& facts, StepBytes& bytes) {
    const uint8_t choice = bytes.Byte();
    if (choice < 192 && !facts.sources.materials.empty())
        return facts.sources.materials[choice % facts.sources.materials.size()].id;
    return double(int8_t(bytes.Byte()));
}

void SetMaterial(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    const double material = MaterialNumber(facts, bytes);
    for (const std::size_t object : PickObjects(facts, bytes)) {
        const TObjectSource& source = facts.sources.objects[object];
        std::vector<double> numbers = NumbersOf(facts, object).value();
        numbers[Layout::Material] = material;
        SetNumbers(edit, object, source.type, numbers);
        step.changed.push_back({source.key, {source.type, numbers}});
        step.ranges.push_back(ValueRange(facts.ini, Objects, source.key));
    }
}

// A wall standing on the floor, a floor, or a box, as the plan draws them.
TMeantObject Drawn(const SceneFacts& facts, StepBytes& bytes) {
    const uint8_t shape = bytes.Byte();
    const double material = MaterialNumber(facts, bytes);
    const double x = bytes.Coordinate(), y = bytes.Coordinate(), z = bytes.Coordinate();
    const double a = bytes.Coordinate(), b = bytes.Coordinate();
    switch (shape % 3) {
        case 0:
            return {TObjectType::Wall,
                    {material, x, y, z, x + a, y, z + b, x + a, y + 1, z + b, x, y + 1, z}};
        case 1:
            return {TObjectType::Wall,
                    {material, x, y, z, x + a, y, z, x + a, y, z + b, x, y, z + b}};
        default:
            break;
    }
    std::vector<double> box{material, x, y, z, a, b, bytes.Coordinate()};
    const uint8_t faces = bytes.Byte();
    for (int face = 0; face < SceneSchema::FaceCount; ++face) box.push_back((faces >> face) & 1);
    return {TObjectType::Box, box};
}

void Add(TStep& step, TSceneEdit& edit, TMeantObject object) {
    AddObject(edit, object.type, object.numbers);
    step.added.push_back(std::move(object));
    step.inserts = true;
}

void Duplicate(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    const double dx = bytes.Coordinate(), dz = bytes.Coordinate();
    for (const std::size_t object : PickObjects(facts, bytes)) {
        const TObjectSource& source = facts.sources.objects[object];
        std::vector<double> numbers = NumbersOf(facts, object).value();
        const bool box = source.type == TObjectType::Box;
        for (std::size_t i = Layout::Corners; i < (box ? Layout::BoxSizes : numbers.size());
             i += 3) {
            numbers[i] += dx;
            numbers[i + 2] += dz;
        }
        Add(step, edit, {source.type, numbers});
    }
}

void Delete(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    for (const std::size_t object : PickObjects(facts, bytes)) {
        DeleteObject(edit, object);
        step.deleted.push_back(object);
        step.ranges.push_back(LineRange(facts.ini, facts.sources.objects[object].key));
    }
}

void Draw(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    Add(step, edit, Drawn(facts, bytes));
}

void SetStart(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes) {
    const TVertex start{bytes.Coordinate(), bytes.Coordinate(), bytes.Coordinate()};
    const double yaw = bytes.Byte() < 128 ? 15.0 * double(bytes.Below(24)) : bytes.Coordinate();
    SetStartAndYaw(edit, start, yaw);
    step.start = {start, yaw};
    step.ranges.push_back(ValueRange(facts.ini, Globals, SceneSchema::Start.name));
    step.ranges.push_back(ValueRange(facts.ini, Globals, SceneSchema::Natoceni.name));
    step.inserts = true;  // a key the file leaves out is added
}

// The steps that edit the text; undo and redo follow them in the step bytes' numbering.
struct TEditKind {
    const char* name;
    void (*gather)(TStep& step, TSceneEdit& edit, const SceneFacts& facts, StepBytes& bytes);
};
constexpr TEditKind EditKinds[] = {{"move", Move},
                                   {"draw", Draw},
                                   {"delete", Delete},
                                   {"duplicate", Duplicate},
                                   {"material", SetMaterial},
                                   {"start", SetStart}};

// ---------------------------------------------------------------------------------------------
// The checks of a written edit.

// Whether written is before with each hunk's removed bytes, found where the hunk says, given
// way to its inserted bytes, and every other byte as it was. Compared here rather than made
// with the text edits' own Applied, which the editor writes with.
bool MadeOfHunks(std::string_view before, std::string_view written, const TTextChange& change) {
    std::size_t from = 0, at = 0;  // in before, in written
    for (const TTextHunk& hunk : change.hunks) {
        if (hunk.offset < from || hunk.offset > before.size() ||
            before.substr(hunk.offset, hunk.removed.size()) != hunk.removed)
            return false;
        const std::string_view kept = before.substr(from, hunk.offset - from);
        if (written.substr(at).substr(0, kept.size()) != kept) return false;
        at += kept.size();
        if (written.substr(at).substr(0, hunk.inserted.size()) != hunk.inserted) return false;
        at += hunk.inserted.size();
        from = hunk.offset + hunk.removed.size();
    }
    return written.substr(at) == before.substr(from);
}

// Every hunk replaces bytes only where the step edits, and the file holds the text with the
// hunks made and nothing else changed.
void CheckHunks(const TStep& step, std::string_view before, std::string_view written) {
    const TTextChange& change = std::get<TTextChange>(step.outcome);
    for (const TTextHunk& hunk : change.hunks) {
        const std::size_t end = hunk.offset + hunk.removed.size();
        bool inside = hunk.removed.empty() && step.inserts;
        for (const TRange& range : step.ranges)
            inside = inside || (range.start <= hunk.offset && end <= range.end);
        if (!inside)
            Fail(step.name + ": a hunk at " + std::to_string(hunk.offset) + " replaces \"" +
                 hunk.removed + "\" outside what the step edits");
    }
    if (!MadeOfHunks(before, written, change))
        Fail(step.name + ": the file holds other bytes than the text with the edit's hunks");
}

// The objects read before, with the step made: changed ones as meant, deleted ones gone, added
// ones after them; the added ones carry no key, since the editor names them.
std::vector<std::pair<TObjectRead, bool>> Expected(const TStep& step,
                                                   const std::vector<TObjectRead>& before) {
    std::vector<std::pair<TObjectRead, bool>> expected;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TObjectRead& object = before[i];
        const auto is = [&](const std::string& key) { return EqualNoCase(key, object.key); };
        if (std::find(step.deleted.begin(), step.deleted.end(), i) != step.deleted.end()) continue;
        TObjectRead meant = object;
        bool changed = false;
        for (const auto& [key, numbers] : step.changed) {
            if (!is(key)) continue;
            meant.numbers = numbers.numbers;
            meant.textNumbers = numbers.numbers;
            changed = true;
        }
        expected.push_back({meant, changed});
    }
    for (const TMeantObject& added : step.added)
        expected.push_back({{"", added.type, added.numbers, added.numbers}, true});
    return expected;
}

bool SameMaterials(const SceneLoad& a, const SceneLoad& b) {
    if (a.scene.Materials.size() != b.scene.Materials.size() ||
        a.sources.materials.size() != b.sources.materials.size())
        return false;
    for (std::size_t i = 0; i < a.scene.Materials.size(); ++i) {
        const TMaterial &x = a.scene.Materials[i], &y = b.scene.Materials[i];
        if (x.ID != y.ID || x.FileName != y.FileName || x.Transparent != y.Transparent ||
            x.Passable != y.Passable || !Same(x.TilesPerUnitW, y.TilesPerUnitW) ||
            !Same(x.TilesPerUnitH, y.TilesPerUnitH))
            return false;
    }
    for (std::size_t i = 0; i < a.sources.materials.size(); ++i) {
        const TMaterialSource &x = a.sources.materials[i], &y = b.sources.materials[i];
        if (x.section != y.section || x.id != y.id || x.fileName != y.fileName ||
            x.material != y.material)
            return false;
    }
    return true;
}

void CheckGlobals(const TStep& step, const TScene& before, const TScene& after) {
    const bool same =
        Same(before.SceneScale, after.SceneScale) && Same(before.StandHeight, after.StandHeight) &&
        Same(before.CrouchHeight, after.CrouchHeight) && Same(before.JumpSpeed, after.JumpSpeed) &&
        Same(before.StartPitch, after.StartPitch);
    if (!same) Fail(step.name + ": a scene parameter reads otherwise");
    const TVertex start = step.start ? step.start->first : before.StartPos;
    const double yaw = step.start ? step.start->second : before.StartYaw;
    if (!Same(after.StartPos.x, start.x) || !Same(after.StartPos.y, start.y) ||
        !Same(after.StartPos.z, start.z) || !Same(after.StartYaw, yaw))
        Fail(step.name + ": the start reads otherwise than meant");
}

void CheckObjects(const TStep& step, const std::vector<TObjectRead>& before,
                  const std::vector<TObjectRead>& after, double scale) {
    const std::vector<std::pair<TObjectRead, bool>> expected = Expected(step, before);
    if (after.size() != expected.size()) {
        std::string unmeant;
        for (const TObjectRead& read : after) {
            const auto named = [&](const auto& meant) { return meant.first.key == read.key; };
            if (std::none_of(expected.begin(), expected.end(), named)) unmeant += " " + read.key;
        }
        Fail(step.name + ": the reader reads " + std::to_string(after.size()) + " objects where " +
             std::to_string(expected.size()) + " were meant; those not meant:" + unmeant);
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto& [meant, changed] = expected[i];
        const TObjectRead& read = after[i];
        const std::string key = meant.key.empty() ? "new object " + read.key : meant.key;
        if (meant.key.empty()) {
            for (const TObjectRead& old : before)
                if (EqualNoCase(old.key, read.key))
                    Fail(step.name + ": the new object reads as " + read.key + ", a name taken");
        } else if (read.key != meant.key) {
            Fail(step.name + ": the reader reads " + read.key + " where " + meant.key +
                 " was meant");
        }
        if (read.type != meant.type) Fail(step.name + ": " + key + " reads as another kind");
        // Another listing of a deleted object's key reads on from the key's next line, whose
        // numbers may differ where they make the same walls (a face flag of 2 makes no face,
        // as 0 does): the edit's proof holds it to its walls, which this target does not make.
        const auto deletedKey = [&](std::size_t object) {
            return EqualNoCase(before[object].key, read.key);
        };
        if (!changed && std::any_of(step.deleted.begin(), step.deleted.end(), deletedKey)) continue;
        const bool numbersRead = changed
                                     ? ReadsAsMeant(read.numbers, meant.numbers, read.type, scale)
                                     : Same(read.numbers, meant.numbers);
        if (!numbersRead)
            Fail(step.name + ": " + key + " reads as " + Shown(read.numbers) + "where " +
                 Shown(meant.numbers) + "was meant");
        const bool textRead =
            changed ? read.textNumbers &&
                          ReadsAsMeant(*read.textNumbers, meant.numbers, read.type, scale)
                    : Same(read.textNumbers, meant.textNumbers);
        if (!textRead)
            Fail(step.name + ": the text edits read " + key + " as other numbers than meant");
    }
}

// ---------------------------------------------------------------------------------------------
// The session: the steps, the history the file must follow, and the undo of everything.

class Session {
  public:
    Session(const FuzzFolder& folder, std::string_view text)
        : path_(folder.scene), editor_(path_, std::string(text)), text_(text) {
        WriteFile(path_, text);
        Load(load_, text_, path_);
    }
    bool Loaded() const { return !load_.error; }

    void Step(StepBytes& bytes) {
        const std::size_t kind = bytes.Below(std::size(EditKinds) + 2);
        if (kind < std::size(EditKinds)) return Edit(EditKinds[kind], bytes);
        if (kind == std::size(EditKinds)) return Cross(UndoStep(editor_), undone_, done_, "undo");
        Cross(RedoStep(editor_), done_, undone_, "redo");
    }

    void UndoAll(std::string_view original) {
        while (!done_.empty()) Cross(UndoStep(editor_), undone_, done_, "undo");
        if (UndoStep(editor_).kind != TEditResult::Kind::Refused)
            Fail("an undo was made past the first step");
        if (ReadFile(path_) != original) Fail("undoing every step does not give back the input");
    }

  private:
    void Edit(const TEditKind& kind, StepBytes& bytes) {
        const SceneFacts facts = load_.Facts();
        TSceneEdit edit(facts);
        TStep step;
        step.name = kind.name;
        kind.gather(step, edit, facts, bytes);
        step.outcome = Finished(edit);
        const TEditResult result = ApplyStep(editor_, text_, step.outcome, step.name);
        const std::string onDisk = ReadFile(path_);
        if (result.kind != TEditResult::Kind::Written) {
            if (result.kind != TEditResult::Kind::Refused &&
                result.kind != TEditResult::Kind::Unchanged)
                Fail(step.name + ": neither written nor refused: " + result.message);
            if (onDisk != text_ || editor_.Text() != text_)
                Fail(step.name + ": an edit not written changed the file");
            return;
        }
        if (editor_.Text() != onDisk) Fail(step.name + ": the editor's text is not the file's");
        CheckHunks(step, text_, onDisk);

        SceneLoad after;
        Load(after, onDisk, path_);
        if (after.error)
            Fail(step.name + ": the written file no longer loads: " + after.error->what());
        CheckObjects(step, ObjectsRead(load_), ObjectsRead(after), after.scene.SceneScale);
        CheckGlobals(step, load_.scene, after.scene);
        if (!SameMaterials(load_, after)) Fail(step.name + ": the materials read otherwise");

        done_.push_back(text_);
        undone_.clear();
        text_ = onDisk;
        load_ = std::move(after);
    }

    // An undo or redo: written exactly when its stack holds a step, and then the file holds that
    // step's text.
    void Cross(const TEditResult& result, std::vector<std::string>& to,
               std::vector<std::string>& from, const char* what) {
        const std::string onDisk = ReadFile(path_);
        if (from.empty()) {
            if (result.kind != TEditResult::Kind::Refused || onDisk != text_)
                Fail(std::string(what) + " with nothing to " + what + " changed the file");
            return;
        }
        if (result.kind != TEditResult::Kind::Written)
            Fail(std::string(what) + " refused: " + result.message);
        if (onDisk != from.back())
            Fail(std::string(what) + " does not give back the text of the step it crosses");
        to.push_back(text_);
        from.pop_back();
        text_ = onDisk;
        Load(load_, text_, path_);
    }

    std::string path_;
    TSceneFileEditor editor_;
    std::string text_;
    SceneLoad load_;
    std::vector<std::string> done_;    // the text before each step that undo would take back
    std::vector<std::string> undone_;  // the text after each step that redo would make again
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const FuzzFolder& folder = Folder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find(EditsMarker);
    const std::string_view text = input.substr(0, marker);
    StepBytes bytes(marker == std::string_view::npos ? input
                                                     : input.substr(marker + EditsMarker.size()));

    Session session(folder, text);
    // The plan edits only a scene that loads.
    if (!session.Loaded()) return 0;
    for (std::size_t step = 0; step < MostSteps && !bytes.Done(); ++step) session.Step(bytes);
    session.UndoAll(text);
    return 0;
}
