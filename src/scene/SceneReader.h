// The scene file reader: a ".tvk" INI file into the scene model.
//
// Sections: "Globals" (scene parameters), one material per section whose name begins with
// "m", and the walls and boxes of "Objekty". Numbers are cut off the front of a value with
// NextNumber; a malformed one ends the load with AppError "'<token>' is not a valid floating
// point value", leaving in the model what was read up to that point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "uScena.h"

class IniFile;

// Empties the model and reads the file into it; textures are made through loadTexture.
void LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture);
// The same from a file already parsed; path is where it lies, for its texture folder.
void ReadScene(TScene& scene, const IniFile& ini, std::string_view path,
               const TextureLoader& loadTexture);

// Takes the next blank-separated number off the front of text and returns it; 0 when the text
// holds no more. Every "." in text becomes the locale's decimal separator first; only the blank
// (code 32) separates numbers, so a tab makes the number around it malformed.
double NextNumber(std::string& text);

// The numbers of one value, front to back, exactly as repeated NextNumber calls on it give
// them, but in time linear in the value's length (NextNumber rewrites the whole rest of the
// text on every call).
class NumberList {
  public:
    explicit NumberList(std::string text);
    // A list over text that outlives it; copies only when the locale's separator is not ".".
    static NumberList Over(std::string_view text);
    // The next number; 0 once the value holds no more.
    double Next();

  private:
    std::string owned_;                         // the text with the locale's separator
    std::optional<std::string_view> borrowed_;  // or the text given to Over, read as it is
    char separator_;                            // the locale's, asked once per list
    std::size_t pos_ = 0;
};

// The text with every occurrence of from replaced by to, left to right, not rescanned.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
