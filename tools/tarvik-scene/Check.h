// What check finds in a scene file, for check itself and for the commands that report the
// same findings (view counts them after each reload).
//
// Owns nothing but the result's shape; the findings are made in Check.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SceneFindings {
    // The failed load, worded as check prints it ("FILE:LINE: error: [section] key: load
    // fails: message"), naming the value that failed; nothing when the scene loads.
    std::optional<std::string> loadFailure;
    // One line per warning, as check prints them; the checks that need the whole model are
    // left out when the load fails.
    std::vector<std::string> warnings;
};

// Loads the scene without OpenGL and checks it; the file must exist.
SceneFindings FindSceneProblems(const std::string& path);
