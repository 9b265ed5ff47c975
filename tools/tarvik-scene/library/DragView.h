// What the scene window shows of a drag under way on the plan: the objects' values as the drag
// would write them, as the text edit itself words them, for the reader to make walls of before
// anything is written. An object the drag would add is shown once it is written: the scene's
// walls each keep the source the reader recorded for them.
//
// No Qt, no OpenGL, no file access. The write on release stays the editing session's.
#pragma once

#include <vector>

#include "library/EditSession.h"
#include "scene/SceneReader.h"

// The values of the objects the drag's outcome changes, on the scene the facts hold; none for a
// drag that draws or places the start.
std::vector<TObjectText> DragTextsOf(const SceneFacts& facts, const TDragOutcome& outcome);
