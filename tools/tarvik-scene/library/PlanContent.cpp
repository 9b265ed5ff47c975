// What the plan shows of a scene: its materials' looks and check's marks.
#include "library/PlanContent.h"

#include <set>

#include "library/SceneLoad.h"

// Gathers what the plan draws from a loaded scene: colours for its materials and places for its
// findings. The looks are keyed by each material's address inside load.scene, so they hold only
// while that list stays where it is. A material without a picture stays white.
MaterialLooks MaterialLooksOf(const SceneFacts& load) {
    MaterialLooks looks;
    for (std::size_t i = 0; i < load.scene.Materials.size(); ++i) {
        QColor colour = Qt::white;
        const TextureOutcome* texture = load.textures.Of(load.scene.Materials[i]);
        if (texture && texture->image) {
            const auto& mean = texture->image->mean;
            colour = QColor(mean[0], mean[1], mean[2]);
        }
        looks[&load.scene.Materials[i]] = {load.sources.SectionOf(i).section, colour,
                                           colour.darker(OutlineDarker)};
    }
    return looks;
}

PlanFindings PlanFindingsOf(const std::vector<TFinding>& findings, FindingWording wording) {
    PlanFindings plan;
    std::set<std::pair<double, double>> places;
    for (const TFinding& finding : findings) {
        if (!finding.at) continue;
        const TVertex& at = *finding.at;
        const std::string text =
            wording == FindingWording::WithFile ? FindingLine(finding) : FindingLineInFile(finding);
        // Records the index the finding is about to get, so it must come before the push. Height
        // is ignored: findings at (1, 0, 2) and (1, 3, 2) both enter all, but only the first is
        // marked.
        if (places.emplace(at.x, at.z).second) plan.marked.push_back(plan.all.size());
        plan.all.push_back({at, QString::fromStdString(text)});
    }
    return plan;
}
