// What the plan shows of a scene: its materials' looks and check's marks.
#include "library/PlanContent.h"

#include <set>

#include "library/SceneLoad.h"

MaterialLooks MaterialLooksOf(const SceneLoad& load) {
    MaterialLooks looks;
    for (std::size_t i = 0; i < load.scene.Materials.size(); ++i) {
        QColor colour = Qt::white;
        if (i < load.textures.size() && load.textures[i].image) {
            const auto& mean = load.textures[i].image->mean;
            colour = QColor(mean[0], mean[1], mean[2]);
        }
        looks[&load.scene.Materials[i]] = {load.sources.SectionOf(i).section, colour,
                                           colour.darker(OutlineDarker)};
    }
    return looks;
}

PlanFindings PlanFindingsOf(const SceneFindings& findings, const std::string& path) {
    PlanFindings plan;
    std::set<std::pair<double, double>> places;
    for (const auto& place : findings.places) {
        std::string line = findings.warnings[place.warning];
        if (line.starts_with(path + ":")) line.erase(0, path.size() + 1);
        if (places.emplace(place.at.x, place.at.z).second) plan.marked.push_back(plan.all.size());
        plan.all.push_back({place.at, QString::fromStdString(line)});
    }
    return plan;
}

