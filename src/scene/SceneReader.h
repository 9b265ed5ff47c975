// The scene file reader: a ".tvk" INI file into the scene model.
//
// Sections: "Globals" (scene parameters), one material per section whose name begins with
// "m", and the walls and boxes of "Objekty". Numbers are cut off the front of a value one
// blank-separated token at a time; a malformed one ends the load with SceneLoadError, whose
// message is "'<token>' is not a valid floating point value", leaving in the model what was
// read up to that point.
//
// Besides the model, the reader tells where everything came from (TSceneSources): each
// material's section and the texture file it built, each object's key, line, material and
// walls, and each wall's object and box face. Tools ask it rather than read the file again: its
// NumberList is how the tools' text edits cut a value into numbers, and an edit is proven by
// reading the edited text with ReadScene before it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "scene/SceneSchema.h"
#include "uScena.h"

class IniFile;

// A value's place in a scene file: its section and key, and the line of the key (of the
// section when the key is missing; 0 when the file holds neither).
struct TValuePlace {
    std::string file;  // the path the scene was read from
    int line = 0;
    std::string section;
    std::string key;
};

// A scene that failed to load: the reader's message (what()), and where the value stands.
class SceneLoadError : public AppError {
  public:
    SceneLoadError(TValuePlace place, const std::string& message)
        : AppError(message), place_(std::move(place)) {}
    const TValuePlace& Place() const { return place_; }

  private:
    TValuePlace place_;
};

// A material section as the reader read it.
struct TMaterialSource {
    std::string section;                  // the name as written
    int line = 0;                         // the section's line
    std::string fileName;                 // the texture file the reader built of "Soubor"
    int32_t id = 0;                       // "ID" as read
    std::optional<std::size_t> material;  // its index in Materials; none when left out
};

// An "Objekty" key with a value, as the reader read it.
struct TObjectSource {
    std::string key;  // as listed
    int line = 0;     // the line of the key read; 0 for a key cut short by the listing
    TObjectType type = TObjectType::Ignored;
    int64_t materialNumber = 0;           // the material number it names, as walls look it up
    std::optional<std::size_t> material;  // the material it found, in Materials; none when none
    std::size_t firstWall = 0;            // the walls it made, in Walls: from here on
    std::size_t wallCount = 0;
};

// A wall as the reader made it: its object, and which of a box's faces it is.
struct TWallSource {
    uint32_t object = 0;  // its entry in objects
    uint8_t face = 0;     // TBoxFace of a box's face; 0 for a single wall
};

// Where the model's records came from, beside the model so that its records stay as they are.
struct TSceneSources {
    std::string file;                           // the path the scene was read from
    std::string textureFolder;                  // where the texture files are looked for
    std::vector<TMaterialSource> materials;     // every material section, in the order read
    std::vector<TObjectSource> objects;         // every object with a value, in the order read
    std::vector<std::size_t> materialSections;  // for each material, its entry in materials
    std::vector<TWallSource> walls;             // for each wall, where it came from

    // The object a wall was made of: a box's faces all name the box.
    const TObjectSource& ObjectOf(std::size_t wall) const { return objects[walls[wall].object]; }
    // The section a material was read from.
    const TMaterialSource& SectionOf(std::size_t material) const {
        return materials[materialSections[material]];
    }
    // The scene file and every material's texture file, those that do not exist included.
    std::vector<std::string> Files() const;
};

// Where a value stands in the file: the key's line, else its section's, else 0.
TValuePlace PlaceOf(const IniFile& ini, std::string_view file, std::string_view section,
                    std::string_view key);

// For a caller that opens texture files its own way (a scene nobody vouched for): whether a
// material is kept for its texture file, in place of the reader's look for the file. With one,
// the reader neither lists the texture folder nor asks whether a file exists, and a kept
// material whose file cannot be read is left untextured by the loader. None: the program's
// rule, a material is kept when its file exists.
using TextureFileFilter = std::function<bool(const std::string& fileName)>;

// Empties the model and reads the file into it; textures are made through loadTexture.
// Returns where the records came from; throws SceneLoadError for a malformed number.
TSceneSources LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture,
                        const TextureFileFilter& mayOpen = {});
// The same from a file already parsed, into sources; path is where it lies, for its texture
// folder. What was read before a failure stays in both the model and the sources.
void ReadScene(TScene& scene, TSceneSources& sources, const IniFile& ini, std::string_view path,
               const TextureLoader& loadTexture, const TextureFileFilter& mayOpen = {});

// An object's value as the reader is to read it, in place of what the file holds: for a scene
// shown otherwise than its file (an edit under way).
struct TObjectText {
    std::size_t object = 0;  // its entry in the sources; ignored for an object added
    std::string key;
    std::string value;
    bool operator==(const TObjectText&) const = default;
};

// The walls one "Objekty" value makes under its key, as the reader makes them in the scene: its
// SceneScale, and its materials looked up by number. For a caller that shows an object's value
// before it is written. Throws AppError for a malformed number.
TWallList ObjectWalls(const TScene& scene, const std::string& key, std::string_view value);

// A scene text read whole by one part (an edit's proof) and handed on to the next reader of the
// same text (the scene window's reload), which then neither parses nor reads it again.
struct TSceneRead {
    std::shared_ptr<const IniFile> ini;
    TScene scene;  // its materials stand where the scene it was edited from has them; no textures
    TSceneSources sources;
    // The objects whose values differ from those of the scene the text was edited from; every
    // other object, the materials and the parameters but the start read as there. None when
    // objects were added or deleted.
    std::optional<std::vector<std::size_t>> changedObjects;
};

// The numbers of one value, front to back: blank-separated tokens, every "." read as the
// locale's decimal separator; only the blank (code 32) separates numbers, so a tab makes the
// number around it malformed. A malformed token throws AppError with the conversion message.
class NumberList {
  public:
    explicit NumberList(std::string text);
    // A list over text that outlives it; copies only when the locale's separator is not ".".
    static NumberList Over(std::string_view text);
    // The next number; 0 once the value holds no more.
    double Next();
    // Where the last token taken starts and ends in the text; both at the end once the value
    // holds no more.
    std::size_t TokenStart() const { return tokenStart_; }
    std::size_t Position() const { return pos_; }

  private:
    std::string owned_;                         // the text with the locale's separator
    std::optional<std::string_view> borrowed_;  // or the text given to Over, read as it is
    char separator_;                            // the locale's, asked once per list
    std::size_t tokenStart_ = 0;
    std::size_t pos_ = 0;
};

// The text with every occurrence of from replaced by to, left to right, not rescanned.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
