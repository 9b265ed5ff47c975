// The page of `map`: the scene's plan with its legend beside it (materials, line styles, the
// scale and, when asked, the findings' numbered list), drawn into a PNG or an SVG picture.
//
// Owns the legend's look and the pictures' formats; draws the plan itself with PlanDrawing at
// the layout of PlanLayout. Units: page pixels, y down.
#pragma once

#include <string>
#include <vector>

#include "library/PlanDrawing.h"

// The height the legend takes: its rows for the materials and, when listed, the findings.
int PlanLegendHeight(std::size_t materials, const std::vector<FindingMark>& findings);

// The page written as a picture; false when it cannot be written.
bool SavePlanPng(const Plan& plan, const PlanBounds& bounds, const std::string& path);
// scenePath names the picture's title.
bool SavePlanSvg(const Plan& plan, const PlanBounds& bounds, const std::string& path,
                 const std::string& scenePath);
