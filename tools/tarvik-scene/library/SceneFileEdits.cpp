// An author's edits of one scene file, with undo and redo.
#include "library/SceneFileEdits.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/AtomicWrite.h"
#include "platform/Paths.h"

namespace {

// The part of a text that a change from outside replaced: from start, oldLength bytes gave way
// to newLength bytes. The rest kept its bytes.
struct TOutsideChange {
    std::size_t start = 0, oldLength = 0, newLength = 0;
};

TOutsideChange Difference(std::string_view before, std::string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

// Whether the hunk's bytes and the outside change meet: touching counts, since an insertion
// beside the hunk's bytes leaves no telling whose text comes first.
bool Meets(const TTextHunk& hunk, const TOutsideChange& outside) {
    return hunk.offset <= outside.start + outside.oldLength &&
           outside.start <= hunk.offset + hunk.removed.size();
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

void TEditHistory::Record(const TTextChange& change) {
    undo_.push_back({Inverse(change), false});
    redo_.clear();
}

bool TEditHistory::CanUndo() const {
    return !undo_.empty();
}

bool TEditHistory::UndoBlocked() const {
    return !undo_.empty() && undo_.back().blocked;
}

std::optional<TTextChange> TEditHistory::UndoChange() const {
    if (undo_.empty() || undo_.back().blocked) return std::nullopt;
    return undo_.back().back;
}

std::optional<TTextChange> TEditHistory::RedoChange() const {
    if (redo_.empty()) return std::nullopt;
    return redo_.back();
}

void TEditHistory::Undone() {
    redo_.push_back(Inverse(undo_.back().back));
    undo_.pop_back();
}

void TEditHistory::Redone() {
    undo_.push_back({Inverse(redo_.back()), false});
    redo_.pop_back();
}

// Each step's change lives in the text as it was after that step: the outside change is
// carried down the stack, moved by each step's undo, until a step's bytes meet it.
void TEditHistory::ChangedOutside(std::string_view before, std::string_view after) {
    if (before == after) return;
    redo_.clear();
    TOutsideChange outside = Difference(before, after);
    const std::ptrdiff_t growth =
        std::ptrdiff_t(outside.newLength) - std::ptrdiff_t(outside.oldLength);
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        const bool meets = step->blocked ||
                           std::any_of(step->back.hunks.begin(), step->back.hunks.end(),
                                       [&](const TTextHunk& hunk) { return Meets(hunk, outside); });
        if (meets) {
            // Undoing the steps below means undoing this one first.
            for (; step != undo_.rend(); ++step) step->blocked = true;
            return;
        }
        std::ptrdiff_t before = 0;
        for (TTextHunk& hunk : step->back.hunks) {
            if (hunk.offset > outside.start) {
                hunk.offset = std::size_t(std::ptrdiff_t(hunk.offset) + growth);
            } else {
                before +=
                    std::ptrdiff_t(hunk.inserted.size()) - std::ptrdiff_t(hunk.removed.size());
            }
        }
        outside.start = std::size_t(std::ptrdiff_t(outside.start) + before);
    }
}

TSceneFileEditor::TSceneFileEditor(std::string path, std::string text)
    : path_(std::move(path)), text_(std::move(text)) {}

void TSceneFileEditor::Read(std::string_view text) {
    if (text == text_) return;
    history_.ChangedOutside(text_, text);
    text_ = std::string(text);
}

bool TSceneFileEditor::StillAsRead(TEditResult& result) {
    const std::optional<std::string> onDisk = ReadWhole(path_);
    if (!onDisk) {
        result = {TEditResult::Kind::WriteFailed, path_ + " cannot be read; nothing was changed"};
        return false;
    }
    if (*onDisk == text_) return true;
    Read(*onDisk);
    result = {TEditResult::Kind::ChangedOnDisk,
              path_ + " was changed on disk: it is read again, and nothing was applied"};
    return false;
}

TEditResult TSceneFileEditor::Write(const TTextChange& change) {
    const std::optional<std::string> edited = Applied(text_, change);
    if (!edited) return {TEditResult::Kind::Refused, "The edit does not fit the file's text"};
    if (const std::optional<std::string> failure = ReplaceFileBytes(path_, *edited))
        return {TEditResult::Kind::WriteFailed,
                path_ + " cannot be written: " + *failure + "; the edit was not applied"};
    text_ = *edited;
    return {TEditResult::Kind::Written, ""};
}

TEditResult TSceneFileEditor::Apply(std::string_view basis, const TEditOutcome& edit) {
    if (const auto* refusal = std::get_if<TEditRefusal>(&edit))
        return {TEditResult::Kind::Refused, refusal->message};
    const TTextChange& change = std::get<TTextChange>(edit);
    if (change.empty()) return {TEditResult::Kind::Unchanged, ""};
    if (basis != text_)
        return {TEditResult::Kind::Refused,
                "The plan does not show " + path_ + " as it is now: nothing was applied"};
    TEditResult result;
    if (!StillAsRead(result)) return result;
    result = Write(change);
    if (result.kind == TEditResult::Kind::Written) history_.Record(change);
    return result;
}

TEditResult TSceneFileEditor::Undo() {
    if (!history_.CanUndo()) return {TEditResult::Kind::Refused, "Nothing to undo"};
    TEditResult result;
    if (!StillAsRead(result)) return result;
    const std::optional<TTextChange> change = history_.UndoChange();
    if (!change)
        return {TEditResult::Kind::Refused,
                "The text the last edit wrote was changed in " + path_ +
                    " since: undo would overwrite it, so the newer text stays"};
    result = Write(*change);
    if (result.kind == TEditResult::Kind::Written) history_.Undone();
    return result;
}

TEditResult TSceneFileEditor::Redo() {
    if (!history_.CanRedo()) return {TEditResult::Kind::Refused, "Nothing to redo"};
    TEditResult result;
    if (!StillAsRead(result)) return result;
    const std::optional<TTextChange> change = history_.RedoChange();
    if (!change) return {TEditResult::Kind::Refused, "Nothing to redo"};
    result = Write(*change);
    if (result.kind == TEditResult::Kind::Written) history_.Redone();
    return result;
}
