// What the scene window shows of a drag under way on the plan: the objects' values as the drag
// would write them, as the text edit itself words them, for the reader to make walls of before
// anything is written.
//
// No Qt, no OpenGL, no file access. The write on release stays the editing session's.
#pragma once

#include <vector>

#include "library/EditSession.h"
#include "scene/SceneReader.h"

struct TDragTexts {
    std::vector<TObjectText> changed;  // objects' new values
    std::vector<TObjectText> added;    // new objects, after the last
    bool operator==(const TDragTexts&) const = default;
};

// The texts of the drag's outcome on the scene the facts hold; nothing of a drag of the start,
// which makes no wall.
TDragTexts DragTextsOf(const SceneFacts& facts, const TDragOutcome& outcome);
