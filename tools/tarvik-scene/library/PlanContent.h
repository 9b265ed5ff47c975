// What the plan shows of one load of a scene: each material's look (its section, its texture's
// mean colour) and check's findings that lie somewhere, as marks. Made once per load, drawn
// many times by PlanDrawing.
#pragma once

#include <string>

#include "library/Findings.h"
#include "library/PlanDrawing.h"

struct SceneLoad;

MaterialLooks MaterialLooksOf(const SceneLoad& load);

// The file's name is the caller's own: each line keeps only what follows it ("12: warning: ...").
PlanFindings PlanFindingsOf(const SceneFindings& findings, const std::string& path);
