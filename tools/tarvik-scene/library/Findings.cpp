// The findings' one wording.
#include "library/Findings.h"

#include <algorithm>
#include <cmath>

#include "library/NumberText.h"
#include "platform/Ini.h"
#include "platform/Text.h"
#include "scene/SceneSchema.h"

namespace {

// Lets std::visit take one lambda per kind.
template <typename... Wordings>
struct Overloaded : Wordings... {
    using Wordings::operator()...;
};

// A length worked out from the file's numbers, without the last digits of rounding.
std::string Length(double value) {
    // Rounding to nine decimals hides floating-point residue: 0.1 + 0.2 is held as
    // 0.30000000000000004, which becomes 0.3 here before it is worded.
    return ShortestNumber(std::round(value * 1e9) / 1e9);
}

// The start's coordinates are worded as they stand, without Length's rounding. All the findings
// about the start point share this phrase.
std::string StartText(const TVertex& v) {
    return "the start position (" + ShortestNumber(v.x) + " " + ShortestNumber(v.y) + " " +
           ShortestNumber(v.z) + ")";
}

// The section name comes from the schema, so a finding spells it as the reader knows it.
std::string ObjectName(const std::string& key) {
    return "[" + std::string(SceneSchema::Objects) + "] " + key;
}

// The wall a finding is about: "the wall", or "face k12" of a box.
std::string Subject(const TWallName& wall) {
    // The object's key is left out because FindingLineInFile has already put "[section] key: " in
    // front of the text.
    return wall.face ? "face " + *wall.face : "the wall";
}

// Another wall: "[Objekty] o1", or "[Objekty] k1 face k12" for a box's face.
std::string Other(const TWallName& wall) {
    // The other wall may belong to a different object than the line's own place, so its section
    // and key are spelled out in full.
    return wall.face ? ObjectName(wall.key) + " face " + *wall.face : ObjectName(wall.key);
}

// The trailing space is part of the result: callers append "cut short to" or "beyond" directly.
std::string ListedText(Finding::Listed what) {
    return what == Finding::Listed::Material ? "material " : "object ";
}

// The number is taken from ProfileListingLimit, so the wording follows the constant if it changes.
std::string ListingText() {
    return "the " + std::to_string(ProfileListingLimit) + "-byte name listing";
}

// Starts with a space because it is appended straight after a finished phrase, both for a texture
// that was not read and for one that gave no image.
const char* Untextured = " (the walls are drawn untextured)";

// What follows "[section] key: " in the finding's line.
std::string FindingText(const TFinding& finding) {
    using namespace Finding;
    // std::visit needs a lambda for every alternative of TFindingKind, all returning the same
    // type. A kind added to the variant without its wording here does not compile.
    return std::visit(
        Overloaded{
            [](const LoadFails& f) { return "load fails: " + f.message; },
            [](const CapitalSection&) {
                // The explicit std::string is needed: a bare literal would make this lambda return
                // const char*, unlike the others, and std::visit would reject the set.
                return std::string(
                    "the name begins with \"M\": not a material (material "
                    "sections begin with a lowercase \"m\")");
            },
            [](const SectionAgain& f) {
                return "the section appears again (first on line " + std::to_string(f.firstLine) +
                       "): only the keys of the first are read";
            },
            [](const CutByListing& f) {
                return ListedText(f.what) + "cut short to " + Quoted(f.cutTo) + " by " +
                       ListingText() + ": looked up under that name";
            },
            [](const BeyondListing& f) {
                return ListedText(f.what) + "beyond " + ListingText() + ": never read";
            },
            [&](const UnknownObjectKind&) {
                // The key is stored in the finding's place and not in the kind, hence the capture.
                // substr(0, 1) of an empty key gives an empty string and does not throw.
                return "the key begins with " + Quoted(finding.place.key.substr(0, 1)) +
                       ", neither \"k\" (box) nor \"o\" (wall): the object is ignored";
            },
            [](const TextureFileMissing& f) {
                return "texture file " + Quoted(f.file) + " not found: the material (ID " +
                       std::to_string(f.id) + ") is left out";
            },
            [](const TextureNotRead& f) {
                return "texture " + Quoted(f.file) + " not read: " + f.caption + ": " + f.message +
                       Untextured;
            },
            [](const TextureGaveNoImage& f) {
                // knownFormat separates a file whose format is handled but which yielded no
                // picture from one that is no .bmp, .jpg or .tga at all.
                return "texture " + Quoted(f.file) +
                       (f.knownFormat ? " gave no image" : " is no .bmp, .jpg or .tga file") +
                       Untextured;
            },
            [](const MaterialIdTaken& f) {
                return "material ID " + std::to_string(f.id) + " is taken by [" + f.firstSection +
                       "] already: walls use that one";
            },
            [](const TransparentBeforeOpaque& f) {
                return "transparent, but listed before the opaque [" + f.opaqueSection +
                       "]: walls of [" + f.opaqueSection +
                       "] behind its walls are hidden there (the background shows through "
                       "instead); list transparent materials last";
            },
            [](const NoSuchMaterial& f) {
                // The bracketed reason appears only if a material with this number was left out
                // for its texture file. Otherwise the number simply matches nothing.
                return "material " + std::to_string(f.number) + " matches no material" +
                       (f.textureMissing ? " (its texture file is missing)" : "") +
                       ": the object is neither drawn nor solid";
            },
            [](const Slanted& f) {
                return Subject(f.wall) + " lies in no axis plane: drawn, but it stops nothing";
            },
            [](const NoArea& f) {
                // A wall without area can still count in collisions, so the last clause depends on
                // the stops flag the finding carries.
                return Subject(f.wall) +
                       " has no area (its corners repeat or lie on one line): drawn as "
                       "nothing" +
                       (f.stops ? ", yet it can stop the walker" : "");
            },
            [](const SameCorners& f) {
                return Subject(f.wall) + " has the same four corners as " + Other(f.first) +
                       ": drawn twice in one place, the two flicker where they differ";
            },
            [](const Overlaps& f) {
                return Subject(f.wall) + " overlaps " + Other(f.first) +
                       " in the same plane with another material: the two flicker where they "
                       "overlap";
            },
            [](const StartInClosedBox& f) {
                return StartText(f.start) + " lies inside the closed box " + ObjectName(f.boxKey) +
                       ": its sides and top stop the walker, who can never leave it";
            },
            [](const NoFloorUnderStart& f) {
                return "no floor under " + StartText(f.start) + ": the walker falls without end";
            },
            [](const LowCeiling& f) {
                // Chooses between two outcomes. With a standing height of 1.8 and a crouching
                // height of 1, a ceiling at 1.5 lets the walker move once crouched, while one at
                // 0.9, or at exactly 1, never does. That the ceiling is below the standing height
                // is not tested here: the text takes it from whoever made the finding.
                const bool crouching = f.height > f.crouchHeight;
                return "a ceiling, " + Other(f.ceiling) + ", lies " + Length(f.height) +
                       " above the feet at " + StartText(f.start) +
                       ", lower than the standing eye height " + ShortestNumber(f.standHeight) +
                       (crouching ? ": the walker must crouch before he can move"
                                  : " and the crouching one " + ShortestNumber(f.crouchHeight) +
                                        ": the walker can never move");
            },
            [](const StartStuck& f) {
                // The finding carries only the start, so the text names both possible causes
                // instead of a measured one.
                return "the walker cannot move from " + StartText(f.start) +
                       ": every step is taken back (a floor lies at most 0.1 below his feet, or "
                       "between his feet and his head)";
            },
        },
        finding.kind);
}

}  // namespace

TSeverity TFinding::Severity() const {
    // Severity is derived from the kind and not stored, so the two cannot disagree. Any kind added
    // later counts as a warning unless it is named here.
    return std::holds_alternative<Finding::LoadFails>(kind) ? TSeverity::Error : TSeverity::Warning;
}

std::size_t CountWarnings(const std::vector<TFinding>& findings) {
    // std::count_if returns a signed difference type, hence the conversion to std::size_t.
    return std::size_t(std::count_if(findings.begin(), findings.end(), [](const TFinding& f) {
        return f.Severity() == TSeverity::Warning;
    }));
}

std::string FileAndLine(const TValuePlace& place) {
    return place.file + (place.line ? ":" + std::to_string(place.line) : "");
}

std::string FindingLineInFile(const TFinding& finding) {
    const TValuePlace& place = finding.place;
    // Yields "12:" or nothing. The severity text below brings its own leading space, so the result
    // starts "12: warning: [" or " warning: [".
    std::string out = place.line ? std::to_string(place.line) + ":" : "";
    out += finding.Severity() == TSeverity::Error ? " error: [" : " warning: [";
    out.append(place.section).append("]");
    // An empty key means the finding is about the section as a whole.
    if (!place.key.empty()) out += " " + place.key;
    return out + ": " + FindingText(finding);
}

std::string FindingLine(const TFinding& finding) {
    // The colon after the file is always written; the line number and its own colon, if any, come
    // from FindingLineInFile.
    return finding.place.file + ":" + FindingLineInFile(finding);
}

std::string LoadFailureLine(const SceneLoadError& failure) {
    // Wrapping the failure in a LoadFails finding gives it the error severity and the same layout
    // as other findings. It has no point in the scene, hence nullopt.
    return FindingLine({Finding::LoadFails{failure.what()}, failure.Place(), std::nullopt});
}
