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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/SceneText.h"

// The undo and redo of a text's edits, each step under a name for the author ("move o3").
// Each step is kept as the changes that take it back, applied in order, in the coordinates of
// the text after it; redo likewise. A change made from outside moves both stacks with it, or
// blocks the steps whose bytes it touched and those behind them.
class TEditHistory {
  public:
    // An edit made to the text (its change, as applied). With merge, it joins the last step,
    // which undoes both at once (a run of nudges); a blocked last step takes none.
    void Record(const TTextChange& change, std::string name, bool merge = false);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The changes that undo the last edit in the present text, applied in order; nothing when
    // there is none or its bytes were changed from outside.
    std::optional<std::vector<TTextChange>> UndoChanges() const;
    std::optional<std::vector<TTextChange>> RedoChanges() const;
    // The names of the steps an undo and a redo would take; empty when there is none.
    std::string UndoName() const;
    std::string RedoName() const;
    // The undo or redo was made.
    void Undone();
    void Redone();
    // Whether the last edit is there but cannot be undone, its bytes changed from outside.
    bool UndoBlocked() const;
    // The text changed from before to after, not by an edit of this history: the steps of both
    // stacks move with it, and those whose bytes it touched are blocked with all behind them.
    void ChangedOutside(std::string_view before, std::string_view after);

    struct Step {
        std::string name;
        std::vector<TTextChange> changes;  // applied in order to the text as it is
        bool blocked = false;
    };

  private:
    std::vector<Step> undo_;
    std::vector<Step> redo_;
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

    // Applies the change, computed on the text basis, to the file, as one step of undo under
    // name, or as part of the last one with merge.
    TEditResult Apply(std::string_view basis, const TEditOutcome& edit, std::string name = "edit",
                      bool merge = false);
    TEditResult Undo();
    TEditResult Redo();
    const TEditHistory& History() const { return history_; }
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }

  private:
    // Reads the file; false (with result filled in) when it is no longer what the editor knows.
    bool StillAsRead(TEditResult& result);
    using Changes = std::vector<TTextChange>;
    // Every write's one path: the file still as read, then the changes (asked for once it is
    // read: a change from outside may have moved them; none when blocked) written and recorded.
    TEditResult Make(const std::function<std::optional<Changes>()>& changes,
                     const std::string& blocked, const std::function<void()>& record);
    // Writes the text with the changes made in order.
    TEditResult Write(const Changes& changes);

    std::string path_;
    std::string text_;
    TEditHistory history_;
};
