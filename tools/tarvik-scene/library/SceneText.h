// Edits of a scene file's text that keep every byte they do not change.
//
// A scene file is its author's text: an edit replaces the value text of the keys it edits
// (and within a value, only the numbers whose value changes), appends a new object's line at
// the end of the "Objekty" section the reader reads, or removes a deleted object's line with
// its line ending. Notes, blank lines, order, capitals, blanks and the file's line endings
// stay as they were. What is edited is what the reader read: the reader's sources name the
// objects, the parsed file tells where their text stands, and the reader's number list cuts
// their values, so nothing here reads the file a second way.
//
// Plain functions on the text; no Qt, no OpenGL, no file access.
//
// Units: scene units for coordinates (the plan's, after "Meritko" has scaled the walls);
// numbers are written in the file's own units, which the reader scales back.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/ObjectNumbers.h"
#include "library/ReadBack.h"
#include "library/SceneLoad.h"

// One replacement in a text: at offset, the bytes removed give way to the bytes inserted.
using TTextHunk = IniTextEdit;

// The replacements of one edit, in the order of their offsets in the text before it; they do
// not overlap.
struct TTextChange {
    std::vector<TTextHunk> hunks;
    bool empty() const { return hunks.empty(); }
};

// The text with the change made; nothing when the text does not hold the removed bytes where
// the change says.
std::optional<std::string> Applied(std::string_view text, const TTextChange& change);
// The change that takes the text after change back to the text before it.
TTextChange Inverse(const TTextChange& change);

// An edit that cannot be made, and why, in words for the author.
struct TEditRefusal {
    std::string message;
};
using TEditOutcome = std::variant<TTextChange, TEditRefusal>;

// An object's numbers as the reader takes them, in scene units. A number the value leaves out
// reads as 0. None for an object the reader ignores, or one whose text cannot be found.
std::optional<TObjectNumbers> ObjectNumbersOf(const SceneFacts& facts, std::size_t object);

// One step of an author's editing, gathered and then turned into one change of the text. The
// facts must be those of a good load of the file, whose parts stay while the edit is gathered.
class TSceneEdit {
  public:
    explicit TSceneEdit(const SceneFacts& facts);

    // The object's numbers (scene units): the numbers whose value differs from what the reader
    // reads are written anew.
    void SetNumbers(std::size_t object, const TObjectNumbers& numbers);
    // A new wall ("o") or box ("k") with these numbers, named with the kind's letter and the
    // next free number.
    void Add(const TObjectNumbers& numbers);
    // A coordinate written from now on that reads as one of the object's is spelled as the
    // object spells it: a point snapped to another wall's end takes that wall's number.
    void SpellLike(std::size_t object);
    // The object's line goes, with its line ending.
    void Delete(std::size_t object);
    // "Start" (x y z) and the yaw, the second number of "Natoceni", in degrees; the pitch, its
    // first, where given.
    void SetStart(const TVertex& start, double yaw, std::optional<double> pitch = std::nullopt);

    // The change, or why it cannot be made: a scale of 0, an object the reader did not read,
    // or a text that would not read back as the edit means it (ReadBack.h). Nothing is
    // changed then.
    // With readBack, the proof's reading of the changed text is handed out too.
    TEditOutcome Finish(std::shared_ptr<const TSceneRead>* readBack = nullptr) const;
    // An object's value as the edit writes it, unproven: for a view of the edit before it is
    // made. None for an object whose value the file does not hold.
    std::optional<std::string> ValueOf(std::size_t object) const;
    // The objects added so far, with the keys they are written under.
    const std::vector<TAddedObject>& Added() const { return intent_.added; }

  private:
    void Refuse(std::string message);
    void SetGlobal(const TSchemaKey& key, const std::vector<std::optional<double>>& wanted);
    void Append(std::string_view section, std::string line);
    std::string FreeName(char letter) const;
    std::string Text(TNumberKind kind, double wanted) const;  // how a number is written

    const SceneFacts facts_;  // a view: what it names must outlive the edit
    std::string_view text_;
    std::vector<TTextHunk> hunks_;
    // Lines to add at the end of a section, by the section's name.
    std::vector<std::pair<std::string, std::vector<std::string>>> appended_;
    TEditIntent intent_;                                     // what the hunks mean, for their proof
    std::vector<std::pair<double, std::string>> spellings_;  // scene value, its text
    std::optional<std::string> refusal_;
};

// The text of a new scene: a ground floor of the given material file, one material, a start
// on the floor facing -z. textureFolder is written as "TexturyDir".
std::string NewSceneText(std::string_view textureFolder, std::string_view textureFile);
