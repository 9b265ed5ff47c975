// tarvik-scene check: what a scene file does that its author may not mean.
//
// Two looks at the file: the model the reader loads, and the file's names as IniFile lists
// them against the names the file holds (the listing limit hides those beyond 16384 bytes).
// Warnings are lines "[section] key: text"; a final line counts them. A failed load is
// reported with the section and key whose value failed; the warnings that need the whole
// model are then left out.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "Check.h"
#include "Commands.h"
#include "Json.h"
#include "Options.h"
#include "SceneLoad.h"
#include "StartCheck.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "textures/TextureDecode.h"

namespace {

constexpr std::string_view Globals = "Globals";
constexpr std::string_view Objekty = "Objekty";
// The settings' initial keyboard speed: the pace at which the start position is tried.
constexpr double TrialKeySpeed = 10;

// A place with an empty key prints as "[m1]: text", one with a key as "[m1] ID: text".
struct Place {
    std::string section;
    std::string key;  // empty when the whole section is meant
};

// Gathers finished lines in the order of the Add calls, which is also the order in which they are
// printed.
class Warnings {
  public:
    void Add(const Place& place, const std::string& text) { lines_.push_back(Line(place, text)); }
    // Static, so that FindSceneProblems can word a load failure like a warning without adding it
    // to the counted lines.
    static std::string Line(const Place& place, const std::string& text) {
        return "[" + place.section + "]" + (place.key.empty() ? "" : " " + place.key) + ": " + text;
    }
    // Moves the lines out, so it belongs at the end, after the last check has added its own.
    std::vector<std::string> Take() { return std::move(lines_); }

  private:
    std::vector<std::string> lines_;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Vertex(const TVertex& v) {
    return "(" + ShortestNumber(v.x) + " " + ShortestNumber(v.y) + " " + ShortestNumber(v.z) + ")";
}

// The size comparison comes first because std::equal reads b for as many characters as a has. The
// casts are needed since std::tolower is undefined for negative char values, which bytes above 127
// can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// ---------------------------------------------------------------------------------------------
// The names the file holds, read as IniFile reads lines but without the listing limit.

struct FileNames {
    std::vector<std::string> sections;    // every section line, in file order
    std::vector<std::string> objectKeys;  // the keys of the first "Objekty" section
    // Counts every such section, while objectKeys is filled from the first one only.
    int objektySections = 0;
};

// Strips spaces and tabs only, and gives an empty view for blank text. The result points into the
// argument, which must outlive it.
std::string_view Trim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// A file that cannot be opened gives empty names, because the first getline fails already.
FileNames ReadFileNames(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    FileNames names;
    bool inObjekty = false;
    for (std::string line; std::getline(in, line);) {
        // The stream is binary, so the carriage return of a CRLF line is still there and would
        // otherwise end up in the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view trimmed = Trim(line);
        const std::size_t close = trimmed.find(']');
        // Text after the bracket is ignored: "  [ m1 ] x" gives the name "m1". A line with "[" but
        // no "]" is no section line and goes on to the key test below.
        if (trimmed.starts_with('[') && close != std::string_view::npos) {
            const std::string name(Trim(trimmed.substr(1, close - 1)));
            names.sections.push_back(name);
            // The name is compared first, so the counter moves only for matching sections. The old
            // count decides: the first match sees 0 and opens the key list, a second sees 1 and
            // leaves it closed, though it is still counted. Any other section closes the list too.
            inObjekty = EqualNoCase(name, Objekty) && names.objektySections++ == 0;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inObjekty || equals == std::string::npos) continue;
        const std::string_view key = Trim(std::string_view(line).substr(0, equals));
        // Keys keep their file order and their duplicates, because CheckListing compares the two
        // lists position by position.
        if (!key.empty()) names.objectKeys.emplace_back(key);
    }
    return names;
}

// Names past the listing limit: those not listed, and the last listed one when it was cut.
template <typename Report>
void CheckListing(const std::vector<std::string>& listed, const std::vector<std::string>& held,
                  Report report) {
    // Entry i of both lists must mean the same name. Only the last listed name can be cut: with
    // "m1", "m3" listed and "m1", "m345" held, index 1 differs and "m345" is reported as cut to
    // "m3". The two size tests keep back() and the index into held valid.
    if (!listed.empty() && listed.size() <= held.size() && listed.back() != held[listed.size() - 1])
        report(held[listed.size() - 1],
               "cut short to " + Quoted(listed.back()) +
                   " by the 16384-byte name listing: looked up under that name");
    // With two names listed and four held, this reports the held names at index 2 and 3. When
    // nothing was left off, the loop does not run.
    for (std::size_t i = listed.size(); i < held.size(); ++i)
        report(held[i], "beyond the 16384-byte name listing: never read");
}

// Needs only names and raw values, not the model, so FindSceneProblems can call it even after a
// failed load.
void CheckNames(const IniFile& ini, const FileNames& names, Warnings& warnings) {
    for (const std::string& section : names.sections) {
        if (section.starts_with('M'))
            warnings.Add({section, ""},
                         "the name begins with \"M\": not a material (material sections begin "
                         "with a lowercase \"m\")");
    }
    if (names.objektySections > 1)
        warnings.Add({std::string(Objekty), ""}, "the section appears " +
                                                     std::to_string(names.objektySections) +
                                                     " times: only the keys of the first are read");

    CheckListing(ini.SectionNames(), names.sections,
                 [&](const std::string& section, const std::string& text) {
                     // Only sections that would be read as materials matter here; others past the
                     // limit are passed over.
                     if (section.starts_with('m')) warnings.Add({section, ""}, "material " + text);
                 });
    CheckListing(ini.KeyNames(Objekty), names.objectKeys,
                 [&](const std::string& key, const std::string& text) {
                     warnings.Add({std::string(Objekty), key}, "object " + text);
                 });

    for (const std::string& key : ini.KeyNames(Objekty)) {
        if (key.starts_with('k') || key.starts_with('o')) continue;
        // A key without a value describes no object, so there is nothing to warn about.
        if (ini.ReadString(Objekty, key, "").empty()) continue;
        const std::string first(1, key.front());
        warnings.Add({std::string(Objekty), key},
                     "the key begins with " + Quoted(first) +
                         ", neither \"k\" (box) nor \"o\" (wall): the object is ignored");
    }
}

// ---------------------------------------------------------------------------------------------
// Where a load failed: the values taken in the reader's order, each with as many numbers as
// the reader takes of it, until one of them fails.

bool TakeFails(const std::string& value, int count) {
    try {
        // The constructor and every Next stand in one try block, so a failure in either counts as
        // a failed value. Numbers after the given count are not asked for. Exceptions other than
        // AppError pass through to the caller.
        NumberList numbers(value);
        for (int i = 0; i < count; ++i) numbers.Next();
        return false;
    } catch (const AppError&) {
        return true;
    }
}

// Gives the first value that fails, so the order of the tests decides which place is named. It
// gives nothing when every value here can be taken; the caller then prints the load's message
// without a place.
std::optional<Place> FailedValue(const IniFile& ini) {
    // A missing key is tried with its default, so each default must hold as many numbers as its
    // count: "0 0 0" serves the three of Start.
    const struct {
        const char* key;
        const char* def;
        int count;
    } globals[] = {{"Meritko", "1", 1},   {"Vyska", "0.9", 1},    {"Skrceni", "0.3", 1},
                   {"Start", "0 0 0", 3}, {"Natoceni", "0 0", 2}, {"Vyskok", "0.01", 1}};
    for (const auto& global : globals)
        if (TakeFails(ini.ReadString(Globals, global.key, global.def), global.count))
            return Place{std::string(Globals), global.key};

    for (const std::string& section : ini.SectionNames()) {
        if (!section.starts_with('m')) continue;
        const std::string width = ini.ReadString(section, "SirkaNa1", "1");
        if (TakeFails(width, 2)) return Place{section, "SirkaNa1"};
        if (TakeFails(width + " " + ini.ReadString(section, "VyskaNa1", "1"), 2))
            return Place{section, "VyskaNa1"};
    }
    for (const std::string& key : ini.KeyNames(Objekty)) {
        const bool wallOrBox = key.starts_with('k') || key.starts_with('o');
        // A box takes 13 numbers (material, corner, sizes, six flags), a wall 13 (material,
        // four corners); any other key only its material number.
        if (TakeFails(ini.ReadString(Objekty, key, ""), wallOrBox ? 13 : 1))
            return Place{std::string(Objekty), key};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The loaded model.

struct MaterialSection {
    std::string section;
    std::string fileName;
    int32_t id = 0;
    // Also decides whether CheckMaterials pairs the section with an entry of load.textures.
    bool exists = false;
};

// The material sections the reader reads, in its order, with the texture file it builds.
std::vector<MaterialSection> MaterialSections(const IniFile& ini) {
    const std::string folder = TextureFolder(ini);
    std::vector<MaterialSection> sections;
    for (const std::string& section : ini.SectionNames()) {
        if (!section.starts_with('m')) continue;
        // Only the value has "%e%" replaced; the folder is put in front afterwards. A section
        // without "Soubor" yields the folder followed by "x", which normally names no file and so
        // shows up as not found.
        const std::string fileName = folder + ReplaceAll(ini.ReadString(section, "Soubor", "x"),
                                                         "%e%", ExecutableFolderNoSlash());
        sections.push_back(
            {section, fileName, ini.ReadInt(section, "ID", 0), FileExists(fileName)});
    }
    return sections;
}

void CheckTexture(const MaterialSection& section, const TextureOutcome& outcome,
                  Warnings& warnings) {
    const Place place{section.section, "Soubor"};
    // The message is tested first, so an outcome carrying one is reported whether or not it also
    // has an image. An image without a message gives no warning.
    if (outcome.messageText) {
        warnings.Add(place, "texture " + Quoted(section.fileName) +
                                " not read: " + outcome.messageCaption.value_or("") + ": " +
                                *outcome.messageText + " (the walls are drawn untextured)");
    } else if (!outcome.image) {
        // Without a message the file's format tells the two cases apart: a supported kind that
        // produced nothing, or a kind that is not supported.
        const bool known = TextureFormatOf(section.fileName) != TextureFormat::None;
        warnings.Add(place, "texture " + Quoted(section.fileName) +
                                (known ? " gave no image" : " is no .bmp, .jpg or .tga file") +
                                " (the walls are drawn untextured)");
    }
}

// Materials: left out, unreadable textures, duplicate IDs. Returns the IDs left out.
std::set<int64_t> CheckMaterials(const SceneLoad& load,
                                 const std::vector<MaterialSection>& sections, Warnings& warnings) {
    std::set<int64_t> leftOut;
    std::map<int32_t, std::string> firstWithId;
    std::size_t material = 0;  // the index in Materials of the next section whose file exists
    for (const MaterialSection& section : sections) {
        if (!section.exists) {
            warnings.Add({section.section, "Soubor"}, "texture file " + Quoted(section.fileName) +
                                                          " not found: the material (ID " +
                                                          std::to_string(section.id) +
                                                          ") is left out");
            // The jump skips the index step below, which keeps sections and textures aligned: if
            // the first of three files is missing, the second section uses texture 0 and the third
            // texture 1.
            leftOut.insert(section.id);
            continue;
        }
        if (material < load.textures.size())
            CheckTexture(section, load.textures[material], warnings);
        ++material;
        // try_emplace keeps the entry that is already there. If [m1] and [m2] both have ID 3, the
        // warning stands at [m2] and names [m1]. Sections without a file never enter the map, so
        // they cannot take an ID from a later one.
        const auto [first, added] = firstWithId.try_emplace(section.id, section.section);
        if (!added)
            warnings.Add({section.section, "ID"}, "material ID " + std::to_string(section.id) +
                                                      " is taken by [" + first->second +
                                                      "] already: walls use that one");
    }
    return leftOut;
}

// The object key of a wall: box faces are named by their key and the face's digit.
std::string ObjectKey(const TZed& wall) {
    // Drops exactly one character, so the face "k123" belongs to the key "k12".
    if (wall.Name.starts_with('k')) return wall.Name.substr(0, wall.Name.size() - 1);
    return wall.Name;
}

// Looks at the file's objects first, for numbers without a material, then at the loaded walls. It
// runs only after a successful load, so the first number of each value can be expected to parse.
void CheckWalls(const IniFile& ini, const SceneLoad& load, const std::set<int64_t>& leftOut,
                Warnings& warnings) {
    const std::string objekty(Objekty);
    for (const std::string& key : ini.KeyNames(Objekty)) {
        if (!key.starts_with('k') && !key.starts_with('o')) continue;
        const std::string value = ini.ReadString(Objekty, key, "");
        if (value.empty()) continue;
        // The material number may be written as a fraction and is rounded with ties to even: 2.5
        // becomes 2 and 3.5 becomes 4.
        const int64_t number = RoundHalfEven(NumberList(value).Next());
        if (FindMaterial(load.scene, number)) continue;
        // Asked only once no material was found, so an ID that was left out in one section but
        // supplied by another gives no warning.
        const std::string why = leftOut.count(number) ? " (its texture file is missing)" : "";
        warnings.Add({objekty, key}, "material " + std::to_string(number) + " matches no material" +
                                         why + ": the object is neither drawn nor solid");
    }
    for (const TZed& wall : load.scene.Walls) {
        // Walls without a material were reported in the loop above, and passable ones are not
        // meant to stop anything.
        if (wall.Plane != PlaneNone || !wall.Material || wall.Material->Passable) continue;
        // A box can appear several times under the same key, once for each slanted face, which is
        // why the text names the face.
        const std::string key = ObjectKey(wall);
        warnings.Add({objekty, key}, (key == wall.Name ? "the wall" : "face " + wall.Name) +
                                         " lies in no axis plane: drawn, but it stops nothing");
    }
}

void CheckStartPosition(const TScene& scene, Warnings& warnings) {
    const StartReport report = CheckStart(scene, TrialKeySpeed);
    const Place place{std::string(Globals), "Start"};
    const std::string where = "the start position " + Vertex(scene.StartPos);
    // settled has to be tested first, because CheckStart tries no movement before the walker has
    // come to rest and canMove says nothing until then.
    if (!report.settled) {
        warnings.Add(place, "no floor under " + where + ": the walker falls without end");
    } else if (!report.canMove) {
        warnings.Add(place, "the walker cannot move from " + where +
                                ": every step is taken back (a floor lies at most 0.1 below "
                                "his feet, or between his feet and his head)");
    }
}

}  // namespace

// Reads the file separately for the model, for the IniFile and for the bare names, so it should
// not change during the call.
SceneFindings FindSceneProblems(const std::string& path) {
    const SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
    const IniFile ini = IniFile::Load(path);
    SceneFindings findings;
    Warnings warnings;
    if (load.error) {
        const auto place = FailedValue(ini);
        const std::string text = "load fails: " + *load.error;
        findings.loadFailure = place ? Warnings::Line(*place, text) : text;
    }
    CheckNames(ini, ReadFileNames(path), warnings);
    if (!load.error) {
        // The materials come before the walls because CheckWalls needs the IDs that were left out
        // to explain a number without a match.
        const std::set<int64_t> leftOut = CheckMaterials(load, MaterialSections(ini), warnings);
        CheckWalls(ini, load, leftOut, warnings);
        CheckStartPosition(load.scene, warnings);
    }
    findings.warnings = warnings.Take();
    return findings;
}

// Warnings alone leave the exit code at 0; only a failed load gives 1. The failure is printed on
// its own line and is not part of the count.
int RunCheck(std::span<char* const> args) {
    Arguments arguments(args);
    const std::string path = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    if (const int missing = ReportMissingFile(path.c_str())) return missing;

    const SceneFindings findings = FindSceneProblems(path);
    if (findings.loadFailure) std::cout << *findings.loadFailure << '\n';
    for (const std::string& line : findings.warnings) std::cout << line << '\n';
    const std::size_t count = findings.warnings.size();
    std::cout << count << (count == 1 ? " warning" : " warnings") << '\n';
    return findings.loadFailure ? 1 : 0;
}
