// The scene file reader: a ".tvk" INI file into the scene model.
//
// Sections: "Globals" (scene parameters), one material per section whose name begins with
// "m", and the walls and boxes of "Objekty". Numbers are cut off the front of a value with
// NextNumber; a malformed one ends the load with AppError "'<token>' is not a valid floating
// point value", leaving in the model what was read up to that point.
#pragma once

#include <string>
#include <string_view>

#include "uScena.h"

// Empties the model and reads the file into it; textures are made through loadTexture.
void LoadScene(TScene& scene, const std::string& path, const TextureLoader& loadTexture);

// Takes the next blank-separated number off the front of text and returns it; 0 when the text
// holds no more.
double NextNumber(std::string& text);

// The text with every occurrence of from replaced by to, left to right, not rescanned.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
