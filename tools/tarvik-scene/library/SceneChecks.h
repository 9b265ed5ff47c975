// check's findings of one load of a scene: what the file does that its author may not mean.
//
// Two looks at the load: the file's names as the INI layer holds them (capitals, sections
// written twice, keys past the listing limit, unknown object kinds), and the model the reader
// loaded with where it found each record (materials, textures, walls, the start). The second
// look is left out when the load failed: it needs the whole scene. Reads nothing from disk.
#pragma once

#include <vector>

#include "library/Findings.h"
#include "library/SceneLoad.h"

// The failed load first, when the load failed, then the warnings in a fixed order: names,
// materials, drawing order, material numbers, wall shapes, flicker, the start.
std::vector<TFinding> CheckScene(const SceneFacts& load);
