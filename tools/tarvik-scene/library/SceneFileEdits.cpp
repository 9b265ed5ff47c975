// An author's edits of one scene file, with undo and redo.
#include "library/SceneFileEdits.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/AtomicWrite.h"
#include "platform/Paths.h"

namespace {

// The part of a text that a change from outside replaced: from start, oldLength bytes gave way
// to newLength bytes. The rest kept its bytes.
struct TOutsideChange {
    // Offsets count bytes: start is the same in both texts, since everything before it is equal.
    // An oldLength of 0 is a pure insertion, a newLength of 0 a pure deletion.
    std::size_t start = 0, oldLength = 0, newLength = 0;
};

// Finds the one span that covers all differences, by trimming the common start and then the common
// end. Two separate changes therefore come back as a single span that includes the equal bytes
// between them.
TOutsideChange Difference(std::string_view before, std::string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The suffix may only use what the prefix left of the shorter text, or the two would overlap
    // and the lengths below would wrap under zero. From "aa" to "aaa" the prefix takes 2, the
    // suffix 0, and the result is an insertion of 1 byte at 2.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

// Whether the hunk's bytes and the outside change meet: touching counts, since an insertion
// beside the hunk's bytes leaves no telling whose text comes first.
bool Meets(const TTextHunk& hunk, const TOutsideChange& outside) {
    // Both comparisons include equality, which is what makes touching count. A hunk at 10 that
    // removes 4 bytes meets an insertion at 14, but not one at 15.
    return hunk.offset <= outside.start + outside.oldLength &&
           outside.start <= hunk.offset + hunk.removed.size();
}

std::optional<std::string> ReadWhole(const std::string& path) {
    // Binary mode keeps line ends as they are on disk: the result is compared byte for byte with
    // the editor's text, and the hunks count in bytes. An empty file gives an empty string, which
    // is distinct from the nothing returned when the file cannot be opened.
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

// The changes that take a step's changes back, in the order they are made.
std::vector<TTextChange> Inverses(const std::vector<TTextChange>& changes) {
    std::vector<TTextChange> inverses;
    // The last change made has to be taken back first, because its inverse is the one that fits
    // the text as it now stands.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        inverses.push_back(Inverse(*change));
    return inverses;
}

// Each step's changes live in the text as it is when they are made: the outside change is
// carried down the stack, moved by each change in turn, until a step's bytes meet it.
void CarryDown(std::vector<TEditHistory::Step>& stack, TOutsideChange outside) {
    // Signed, because an outside deletion makes the text shorter and has to move later hunks
    // towards the start.
    const std::ptrdiff_t growth =
        std::ptrdiff_t(outside.newLength) - std::ptrdiff_t(outside.oldLength);
    for (auto step = stack.rbegin(); step != stack.rend(); ++step) {
        const bool meets =
            step->blocked ||
            std::any_of(step->changes.begin(), step->changes.end(), [&](const TTextChange& change) {
                return std::any_of(change.hunks.begin(), change.hunks.end(),
                                   [&](const TTextHunk& h) { return Meets(h, outside); });
            });
        if (meets) {
            // Making the steps behind it means making this one first.
            for (; step != stack.rend(); ++step) step->blocked = true;
            return;
        }
        for (TTextChange& change : step->changes) {
            // The net bytes this change adds in front of the outside change. It is summed apart
            // and added to outside.start only after the loop, since the hunks of one change all
            // count in the text before that change. With 3 bytes inserted outside at 10, a hunk at
            // 20 moves to 23; a hunk at 4 that turns 1 byte into 5 stays, and the next change sees
            // the outside insertion at 14.
            std::ptrdiff_t before = 0;
            for (TTextHunk& hunk : change.hunks) {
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
}

}  // namespace

void TEditHistory::Record(const TTextChange& change, std::string name, bool merge) {
    // The undone steps were kept for the text before this edit, so their offsets no longer apply
    // to it.
    redo_.clear();
    if (merge && !undo_.empty() && !undo_.back().blocked) {
        auto& changes = undo_.back().changes;
        // The newest inverse goes to the front, because a step's changes are applied from first to
        // last starting at the present text. After nudges A and B the step holds the inverse of B,
        // then that of A. The step keeps its first name, and the name passed in is dropped.
        changes.insert(changes.begin(), Inverse(change));
        return;
    }
    undo_.push_back({std::move(name), {Inverse(change)}, false});
}

bool TEditHistory::UndoBlocked() const {
    return !undo_.empty() && undo_.back().blocked;
}

std::optional<std::vector<TTextChange>> TEditHistory::UndoChanges() const {
    if (undo_.empty() || undo_.back().blocked) return std::nullopt;
    return undo_.back().changes;
}

std::optional<std::vector<TTextChange>> TEditHistory::RedoChanges() const {
    if (redo_.empty() || redo_.back().blocked) return std::nullopt;
    return redo_.back().changes;
}

std::string TEditHistory::UndoName() const {
    return undo_.empty() ? "" : undo_.back().name;
}

std::string TEditHistory::RedoName() const {
    return redo_.empty() ? "" : redo_.back().name;
}

void TEditHistory::Undone() {
    // Needs a step on the stack: back() on an empty one is undefined. The pop comes last because
    // step refers to the element it removes.
    Step& step = undo_.back();
    redo_.push_back({std::move(step.name), Inverses(step.changes), false});
    undo_.pop_back();
}

void TEditHistory::Redone() {
    Step& step = redo_.back();
    undo_.push_back({std::move(step.name), Inverses(step.changes), false});
    redo_.pop_back();
}

void TEditHistory::ChangedOutside(std::string_view before, std::string_view after) {
    // Equal texts must stop here: Difference would report an empty change at the end of the text,
    // and a step whose bytes reach that end would be blocked by it.
    if (before == after) return;
    const TOutsideChange outside = Difference(before, after);
    // The last step of either stack applies to the present text, so both start from the same
    // outside change. CarryDown takes it by value, so the shifts made for one stack do not reach
    // the other.
    CarryDown(undo_, outside);
    CarryDown(redo_, outside);
}

TSceneFileEditor::TSceneFileEditor(std::string path, std::string text)
    : path_(std::move(path)), text_(std::move(text)) {}

void TSceneFileEditor::Read(std::string_view text) {
    // A caller that loads back what Write has just stored ends here, with the history untouched.
    if (text == text_) return;
    // Has to run before text_ is replaced, as it needs the old text to find what changed.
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

TEditResult TSceneFileEditor::Write(const std::vector<TTextChange>& changes) {
    std::optional<std::string> edited = text_;
    // The changes are made on a copy, each on the result of the one before. Once one does not fit,
    // the rest are skipped and the file is not touched.
    for (const TTextChange& change : changes)
        if (edited) edited = Applied(*edited, change);
    if (!edited) return {TEditResult::Kind::Refused, "The edit does not fit the file's text"};
    if (const std::optional<std::string> failure = ReplaceFileBytes(path_, *edited))
        return {TEditResult::Kind::WriteFailed,
                path_ + " cannot be written: " + *failure + "; the edit was not applied"};
    // Taken over only after the file was replaced, so a failed write leaves text_ matching what
    // was last read or written.
    text_ = *edited;
    return {TEditResult::Kind::Written, ""};
}

TEditResult TSceneFileEditor::Make(const std::function<std::optional<Changes>()>& changes,
                                   const std::string& blocked,
                                   const std::function<void()>& record) {
    TEditResult result;
    if (!StillAsRead(result)) return result;
    // Asked for only after the disk check, so that the changes belong to the text that Write will
    // apply them to.
    const std::optional<Changes> made = changes();
    if (!made) return {TEditResult::Kind::Refused, blocked};
    result = Write(*made);
    // The history moves only after a successful write. An undo that could not be written stays on
    // its stack and can be tried again.
    if (result.kind == TEditResult::Kind::Written) record();
    return result;
}

TEditResult TSceneFileEditor::Apply(std::string_view basis, const TEditOutcome& edit,
                                    std::string name, bool merge) {
    if (const auto* refusal = std::get_if<TEditRefusal>(&edit))
        return {TEditResult::Kind::Refused, refusal->message};
    const TTextChange& change = std::get<TTextChange>(edit);
    if (change.empty()) return {TEditResult::Kind::Unchanged, ""};
    // This compares the caller's basis with the editor's text; Make then compares the editor's
    // text with the disk. Offsets computed on another text could land on the wrong bytes.
    if (basis != text_)
        return {TEditResult::Kind::Refused,
                "The plan does not show " + path_ + " as it is now: nothing was applied"};
    return Make([&] { return std::optional(Changes{change}); }, "",
                [&] { history_.Record(change, std::move(name), merge); });
}

TEditResult TSceneFileEditor::Undo() {
    // UndoChanges gives nothing both for an empty stack and for a blocked step. With the empty one
    // ruled out here, nothing can only mean blocked, and the message passed to Make is the right
    // one.
    if (!history_.CanUndo()) return {TEditResult::Kind::Refused, "Nothing to undo"};
    return Make([&] { return history_.UndoChanges(); },
                "The text the last edit wrote was changed in " + path_ +
                    " since: undo would overwrite it, so the newer text stays",
                [&] { history_.Undone(); });
}

TEditResult TSceneFileEditor::Redo() {
    if (!history_.CanRedo()) return {TEditResult::Kind::Refused, "Nothing to redo"};
    return Make([&] { return history_.RedoChanges(); },
                "The text the undone edit would give back was changed in " + path_ +
                    " since: redo would overwrite it, so the newer text stays",
                [&] { history_.Redone(); });
}
