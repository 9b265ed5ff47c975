// The proof of an edit before it is written: the edited text read by the scene reader itself,
// and held against what the edit means to do.
//
// An edit is written only when its text reads back as intended: every object it changed or
// added reads as the numbers meant, every deleted one is gone, and every other object, the
// start, the other parameters and the materials read exactly as before, with no load failure.
// This is one general check, so any limit of the format (a value's length, the key listing)
// that would make the text read otherwise refuses the edit, with what the reader would do.
//
// No Qt, no OpenGL, no file access but the reader's look at the texture files' existence.
// Units: scene units for coordinates, as ObjectNumbersOf gives them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/ObjectNumbers.h"
#include "library/SceneLoad.h"

// A new object as the edit writes it: its key and the numbers meant.
struct TAddedObject {
    std::string key;
    TObjectNumbers numbers;
};

// What one edit means to do, in the reader's terms (objects by their place in the load the edit
// was made on).
struct TEditIntent {
    std::map<std::size_t, TObjectNumbers> changed;  // the numbers each object is to read
    std::vector<TAddedObject> added;                // in the order they are added
    std::set<std::size_t> deleted;
    struct Start {
        TVertex place;
        double yaw = 0;
        double pitch = 0;
    };
    std::optional<Start> start;
};

// Why the edited text would not read as the edit intends, in words for the author; nothing
// when it reads as intended. before: a good load of the text the edit was made on.
// With readBack, the edited text as it was read is handed out when it reads as intended.
std::optional<std::string> ReadBackRefusal(const SceneFacts& before, std::string_view edited,
                                           const TEditIntent& intent,
                                           std::shared_ptr<const TSceneRead>* readBack = nullptr);
