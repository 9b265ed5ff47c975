// An object's numbers as the reader takes them, by its kind: a wall's material and four
// corners, a box's material, origin, sizes and face flags. What the plan's edits compute on, and
// what the text edits write back into the value, by the schema's layout (SceneSchema.h).
//
// No Qt, no file. Units: scene units for coordinates and sizes ("Meritko" already applied);
// the material's number and the face flags as they read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scene/SceneSchema.h"
#include "scene/uScena.h"

struct TWallNumbers {
    double material = 0;
    std::array<TVertex, SceneSchema::WallLayout::Corners> corners{};
    bool operator==(const TWallNumbers&) const = default;
};

struct TBoxNumbers {
    double material = 0;
    TVertex origin;                                      // the corner with the least x, y and z
    TVertex size;                                        // along each axis
    std::array<double, SceneSchema::FaceCount> faces{};  // 1 makes the face, in TBoxFace order
    bool operator==(const TBoxNumbers&) const = default;
};

using TObjectNumbers = std::variant<TWallNumbers, TBoxNumbers>;

TObjectType TypeOf(const TObjectNumbers& numbers);
double MaterialOf(const TObjectNumbers& numbers);
void SetMaterial(TObjectNumbers& numbers, double material);

// What a number of a value stands for, and so how it is read and written.
enum class TNumberKind {
    Material,    // an integer, the material's ID
    Coordinate,  // scaled by "Meritko" when read
    Plain,       // a face flag, read as it stands
};
TNumberKind NumberKindOf(TObjectType type, std::size_t index);

// The numbers in the value's order, and back; none for a kind that has no numbers or a list
// of another length than the kind's.
std::vector<double> ValueNumbers(const TObjectNumbers& numbers);
std::optional<TObjectNumbers> FromValueNumbers(TObjectType type, const std::vector<double>& value);
// What a number of the value stands for, in words: its group ("corner 2", "origin", "size",
// "faces", "material") and its name in it ("x", "front").
struct TNumberName {
    std::string group;
    std::string name;
};
TNumberName NumberNameOf(TObjectType type, std::size_t index);

// How many numbers a value of the kind holds: 0 for a key the reader ignores.
std::size_t NumberCountOf(TObjectType type);
