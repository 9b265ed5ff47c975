// An author's edits of one scene file, written at once, with undo and redo for as long as the
// editing lasts.
//
// Each edit is one write of the whole file, atomic (a temporary file beside it, renamed over
// it, its mode kept), and one step of undo. No edit is written over text the editor has not
// read: when the file changed on disk since, the edit is refused, the newer text is taken as
// what the file holds, and the caller loads it again. An undo whose bytes were changed from
// outside is refused too: the author's newer text wins.
//
// No Qt, no OpenGL: the file, its text and the history only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/SceneText.h"

// The undo and redo of a text's edits. Each step is kept as the change that takes it back,
// in the coordinates of the text after it; a change made from outside moves them, or blocks
// those whose bytes it touched.
class TEditHistory {
  public:
    // An edit made to the text (its change, as applied).
    void Record(const TTextChange& change);
    bool CanUndo() const;
    bool CanRedo() const { return !redo_.empty(); }
    // The change that undoes the last edit in the present text; nothing when there is none or
    // its bytes were changed from outside.
    std::optional<TTextChange> UndoChange() const;
    std::optional<TTextChange> RedoChange() const;
    // The undo or redo was made.
    void Undone();
    void Redone();
    // Whether the last edit is there but cannot be undone, its bytes changed from outside.
    bool UndoBlocked() const;
    // The text changed from before to after, not by an edit of this history: the steps move
    // with it, those whose bytes it touched are blocked, and redo is forgotten.
    void ChangedOutside(std::string_view before, std::string_view after);

  private:
    struct Step {
        TTextChange back;  // from the text after the step to the text before it
        bool blocked = false;
    };
    std::vector<Step> undo_;
    std::vector<TTextChange> redo_;  // each the change that makes the step again
};

// What became of one edit, undo or redo.
struct TEditResult {
    enum class Kind {
        Written,        // the file holds the edit; load it
        Unchanged,      // the edit changes no byte: nothing written
        ChangedOnDisk,  // not applied: the file changed on disk; its new text is read, load it
        Refused,        // not applied: nothing to undo or redo, or the edit itself refused
        WriteFailed,    // not applied: the file could not be written and is as it was
    } kind = Kind::Refused;
    std::string message;  // for the author; empty when written
};

class TSceneFileEditor {
  public:
    // path: the scene file; text: what the editor's caller loaded from it.
    TSceneFileEditor(std::string path, std::string text);

    // What the file holds as far as the editor knows.
    const std::string& Text() const { return text_; }

    // A load of the file read this text: when it is not what the editor wrote or read last,
    // the file was changed from outside.
    void Read(std::string_view text);

    // Applies the change, computed on the text basis, to the file.
    TEditResult Apply(std::string_view basis, const TEditOutcome& edit);
    TEditResult Undo();
    TEditResult Redo();
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }

  private:
    // Reads the file; false (with result filled in) when it is no longer what the editor knows.
    bool StillAsRead(TEditResult& result);
    TEditResult Write(const TTextChange& change);

    std::string path_;
    std::string text_;
    TEditHistory history_;
};
