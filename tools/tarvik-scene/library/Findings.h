// A finding: what a scene file does that its author may not mean, as a record. It holds its
// kind (with the values the kind names), its place in the file and, when it is about a place
// in the scene, that point; it is worded only where it is printed, by FindingLine.
//
// check prints the lines, view prints them after each reload, and the plan (map's and the plan
// window's) marks the findings that lie somewhere. The findings themselves are made by
// CheckScene (SceneChecks.h). Units: scene units, as the reader scaled the walls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scene/SceneReader.h"

// A wall as a finding names it: its object's key and, for a box's face, the face's name.
struct TWallName {
    std::size_t wall = 0;             // in Walls
    std::string key;                  // its object's key
    std::optional<std::string> face;  // "k12" for face 2 of box k1
};

// The kinds, each with the values its wording names. The place's section and key name the rest.
namespace Finding {

struct LoadFails {  // the one error: the scene failed to load at this value
    std::string message;
};
struct CapitalSection {};  // a section beginning with "M", no material
struct SectionAgain {
    int firstLine;
};
enum class Listed { Material, Object };
struct CutByListing {  // the last name the listing holds, cut short
    Listed what;
    std::string cutTo;
};
struct BeyondListing {
    Listed what;
};
struct UnknownObjectKind {};  // a key beginning with neither "k" nor "o"
struct TextureFileMissing {
    std::string file;
    int32_t id;
};
struct TextureNotRead {
    std::string file;
    std::string caption;
    std::string message;
};
struct TextureGaveNoImage {
    std::string file;
    bool knownFormat;  // a .bmp, .jpg or .tga file
};
struct MaterialIdTaken {
    int32_t id;
    std::string firstSection;
};
struct TransparentBeforeOpaque {
    std::string opaqueSection;
};
struct NoSuchMaterial {
    int64_t number;
    bool textureMissing;  // a material of that number was left out for its texture file
};
struct Slanted {
    TWallName wall;
};
struct NoArea {
    TWallName wall;
    bool stops;
};
struct SameCorners {
    TWallName wall;
    TWallName first;
};
struct Overlaps {
    TWallName wall;
    TWallName first;
};
struct StartInClosedBox {
    TVertex start;
    std::string boxKey;
};
struct NoFloorUnderStart {
    TVertex start;
};
struct LowCeiling {
    TVertex start;
    TWallName ceiling;
    double height;  // above the feet
    double standHeight, crouchHeight;
};
struct StartStuck {
    TVertex start;
};

}  // namespace Finding

using TFindingKind =
    std::variant<Finding::LoadFails, Finding::CapitalSection, Finding::SectionAgain,
                 Finding::CutByListing, Finding::BeyondListing, Finding::UnknownObjectKind,
                 Finding::TextureFileMissing, Finding::TextureNotRead, Finding::TextureGaveNoImage,
                 Finding::MaterialIdTaken, Finding::TransparentBeforeOpaque,
                 Finding::NoSuchMaterial, Finding::Slanted, Finding::NoArea, Finding::SameCorners,
                 Finding::Overlaps, Finding::StartInClosedBox, Finding::NoFloorUnderStart,
                 Finding::LowCeiling, Finding::StartStuck>;

enum class TSeverity { Warning, Error };

struct TFinding {
    TFindingKind kind;
    TValuePlace place;          // the file, the line, the section and key it names
    std::optional<TVertex> at;  // where in the scene it lies, for a finding about a place

    TSeverity Severity() const;
};

// How many of the findings are warnings.
std::size_t CountWarnings(const std::vector<TFinding>& findings);

// The file and the line ("scene.tvk:12"), or the file alone when the place has no line.
std::string FileAndLine(const TValuePlace& place);
// A finding as editors and CI read it: "FILE:LINE: warning: [section] key: text", without
// ":LINE" when the file holds neither the key nor the section, and without " key" for a section.
std::string FindingLine(const TFinding& finding);
// The same without the file's name: what follows "FILE:" ("12: warning: ...", or " warning:
// ..." without a line).
std::string FindingLineInFile(const TFinding& finding);
// A failed load: "FILE:LINE: error: [section] key: load fails: message".
std::string LoadFailureLine(const SceneLoadError& failure);
