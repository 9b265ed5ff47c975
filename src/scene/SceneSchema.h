// The scene file's format in one table: its sections, their keys with defaults and the number
// of numbers each value gives, the object kinds, and where a material's texture file lies.
//
// The reader reads by these entries, so a key's name and default live here only. Owns no
// parsing of values (SceneReader.h does that) and no file access beyond the texture folder's
// rule. Units: numbers are counts of blank-separated numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class IniFile;

// A key and the text a missing key reads as. Numbers are blank-separated decimals read with
// NumberList; the integers and flags ("ID", "Pruchozi", "Pruhledny") are INI integers, whose
// default is its text read as one.
struct TSchemaKey {
    std::string_view name;
    std::string_view def;
    int numbers;  // how many numbers the reader takes of its value; 0 for an integer or text
};

namespace SceneSchema {

inline constexpr std::string_view Globals = "Globals";
inline constexpr std::string_view Objects = "Objekty";
// A section whose name, as written, begins with this lowercase letter is a material.
inline constexpr char MaterialPrefix = 'm';

// "Globals", in the order the reader reads them. "TexturyDir" defaults to the executable's
// folder, which no constant can hold: see TextureFolder.
inline constexpr TSchemaKey Meritko{"Meritko", "1", 1};
inline constexpr TSchemaKey Vyska{"Vyska", "0.9", 1};
inline constexpr TSchemaKey Skrceni{"Skrceni", "0.3", 1};
inline constexpr TSchemaKey Start{"Start", "0 0 0", 3};
inline constexpr TSchemaKey Natoceni{"Natoceni", "0 0", 2};
inline constexpr TSchemaKey Vyskok{"Vyskok", "0.01", 1};
inline constexpr TSchemaKey TexturyDir{"TexturyDir", "", 0};

// A material section's keys, in the order the reader reads them. The two tilings are taken
// from one text, "SirkaNa1" and "VyskaNa1" joined by a blank (TilingText): two numbers in all.
inline constexpr TSchemaKey SirkaNa1{"SirkaNa1", "1", 2};
inline constexpr TSchemaKey VyskaNa1{"VyskaNa1", "1", 2};
inline constexpr TSchemaKey Pruchozi{"Pruchozi", "0", 0};
inline constexpr TSchemaKey Pruhledny{"Pruhledny", "0", 0};
inline constexpr TSchemaKey ID{"ID", "0", 0};
inline constexpr TSchemaKey Soubor{"Soubor", "x", 0};

// Where "Natoceni"'s two numbers stand: the pitch, then the yaw.
inline constexpr int NatoceniPitch = 0;
inline constexpr int NatoceniYaw = 1;

// The kinds of "Objekty" keys, told by the key's first character as written; any other key
// has only its material number read, then it is ignored.
struct TObjectKind {
    char prefix;
};
// A box: material, corner x y z, sizes x z y, six face flags.
inline constexpr TObjectKind Box{'k'};
// One wall: material, four corners of x y z each.
inline constexpr TObjectKind Wall{'o'};
// A box's faces in the order of their flags: the sides going round it, then the bottom and the
// top. Each is named by the box's key followed by its digit, 1 to FaceCount.
enum TBoxFace : uint8_t { FaceFront = 1, FaceRight, FaceBack, FaceLeft, FaceBottom, FaceTop };
inline constexpr int FaceCount = FaceTop;

// Where each number of an object's value stands, counted from 0. Every value begins with the
// material's number.
inline constexpr int MaterialNumber = 0;
namespace WallLayout {
inline constexpr int FirstCorner = 1;  // x y z of each corner, in drawing order
inline constexpr int Corners = 4;
inline constexpr int Count = FirstCorner + 3 * Corners;
}  // namespace WallLayout
namespace BoxLayout {
inline constexpr int Origin = 1;  // x y z of the corner with the least of each
inline constexpr int Sizes = 4;   // along x, then z, then y
inline constexpr int Faces = 7;   // a flag per face, in TBoxFace order: 1 makes the face
inline constexpr int Count = Faces + FaceCount;
}  // namespace BoxLayout

// Where "%e%" stands for the executable's folder (no trailing separator), case-sensitive.
inline constexpr std::string_view FolderMacro = "%e%";

}  // namespace SceneSchema

// What an "Objekty" key makes, told by its first character as written.
enum class TObjectType : uint8_t {
    Box,
    Wall,
    Ignored,  // any other key: its material number is read, then nothing is made
};
TObjectType ObjectTypeOf(std::string_view key);

// True when the section, as written, names a material.
bool IsMaterialSection(std::string_view section);
// The most walls an "Objekty" key can make: a box's faces, one wall, or none.
int MostObjectWalls(std::string_view key);
// The text both tilings are taken from.
std::string TilingText(std::string_view sirkaNa1, std::string_view vyskaNa1);

// The texture folder of one load. "TexturyDir" (the executable's folder when the key is
// missing; a key present but empty is an empty prefix) with "%e%" replaced is a plain prefix of
// every texture file name. A texture path that is then still relative (a relative
// "TexturyDir", or an empty one with a relative "Soubor") lies beside the scene file, wherever
// the program was started; absolute paths and "%e%" paths stay as they are.
struct TTextureFolder {
    std::string prefix;       // "TexturyDir" with "%e%" replaced
    std::string sceneFolder;  // the scene file's folder as its path gives it, with its separator
};
TTextureFolder TextureFolder(const IniFile& ini, std::string_view scenePath);
// The texture file of a material whose "Soubor" is given: the folder's prefix and the value
// with "%e%" replaced, resolved against the scene's folder when relative.
std::string TextureFilePath(const TTextureFolder& folder, std::string_view soubor);
// The folder itself, resolved the same way (the scene's folder for an empty prefix).
std::string ResolvedTextureFolder(const TTextureFolder& folder);
