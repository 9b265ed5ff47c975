// What the plan shows of one load of a scene: each material's look (its section, its texture's
// mean colour) and check's findings that lie somewhere, as marks. Made once per load, drawn
// many times by PlanDrawing.
#pragma once

#include <vector>

#include "library/Findings.h"
#include "library/PlanDrawing.h"
#include "library/SceneLoad.h"

MaterialLooks MaterialLooksOf(const SceneFacts& load);

// How a mark's text words its finding: as check prints it, or without the file's name when the
// file is the page's own (map's list: "12: warning: ...").
enum class FindingWording { WithFile, WithoutFile };
PlanFindings PlanFindingsOf(const std::vector<TFinding>& findings, FindingWording wording);
