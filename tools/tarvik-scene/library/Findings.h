// What check finds in a scene file, for check itself and for the commands that report the
// same findings (view prints them after each reload), and how a finding is worded.
//
// Owns nothing but the result's shape; the findings are made in Check.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneReader.h"

struct SceneFindings {
    // The failed load, worded as check prints it ("FILE:LINE: error: [section] key: load
    // fails: message"), naming the value that failed; nothing when the scene loads.
    std::optional<std::string> loadFailure;
    // One line per warning, as check prints them; the checks that need the whole model are
    // left out when the load fails.
    std::vector<std::string> warnings;
    // Where in the scene the warnings about a place lie: a wall's or an object's middle, or
    // the start position. Warnings about the file's names or a material's texture have none.
    struct ScenePlace {
        std::size_t warning;  // its index in warnings
        TVertex at;           // scene units, as the reader scaled the walls
    };
    std::vector<ScenePlace> places;
};

struct SceneLoad;

// Loads the scene without OpenGL and checks it; the file must exist.
SceneFindings FindSceneProblems(const std::string& path);
// Checks a scene already loaded from path.
SceneFindings CheckScene(const SceneLoad& load, const std::string& path);

// A finding as editors and CI read it: "FILE:LINE: kind: [section] key: text", without ":LINE"
// when the file holds neither the key nor the section, and without " key" for a section.
std::string FindingLine(const TValuePlace& place, std::string_view kind, const std::string& text);
// A failed load: "FILE:LINE: error: [section] key: load fails: message".
std::string LoadFailureLine(const TValuePlace& place, const std::string& message);
