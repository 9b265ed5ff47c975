// What the scene window shows of a drag under way.
#include "library/DragView.h"

#include "library/SceneText.h"

// Sets the drag's changed numbers on a text edit that is not written anywhere, then takes each
// object's worded value from it, leaving out objects that have none.
std::vector<TObjectText> DragTextsOf(const SceneFacts& facts, const TDragOutcome& outcome) {
    TSceneEdit edit(facts);
    for (const auto& [object, numbers] : outcome.changed) edit.SetNumbers(object, numbers);
    std::vector<TObjectText> texts;
    for (const auto& [object, numbers] : outcome.changed)
        if (std::optional<std::string> value = edit.ValueOf(object))
            texts.push_back({object, facts.sources.objects[object].key, std::move(*value)});
    return texts;
}
