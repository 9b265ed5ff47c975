// What the scene window shows of a drag under way.
#include "library/DragView.h"

#include "library/SceneText.h"

TDragTexts DragTextsOf(const SceneFacts& facts, const TDragOutcome& outcome) {
    TSceneEdit edit(facts);
    for (const auto& [object, numbers] : outcome.changed) edit.SetNumbers(object, numbers);
    if (outcome.added) edit.Add(*outcome.added);
    TDragTexts texts;
    for (const auto& [object, numbers] : outcome.changed)
        if (std::optional<std::string> value = edit.ValueOf(object))
            texts.changed.push_back({object, facts.sources.objects[object].key, std::move(*value)});
    for (std::size_t i = 0; i < edit.Added().size(); ++i)
        texts.added.push_back({0, edit.Added()[i].key, edit.AddedValue(i)});
    return texts;
}
