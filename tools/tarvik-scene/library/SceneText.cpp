// Edits of a scene file's text that keep every byte they do not change.
#include "library/SceneText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "library/NumberText.h"
#include "library/ReadBack.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "scene/SceneSchema.h"

namespace {

using namespace SceneSchema;

// One number of a value as the reader cuts it: where it stands in the value, and what it reads.
struct TToken {
    // Both offsets count from the start of the value, not of the file, so a caller adds the span's
    // valueStart before touching the text.
    std::size_t start = 0, end = 0;
    double value = 0;
};

// A key's value, where it stands, and its first numbers; a number it leaves out is an empty
// token at its end, reading 0.
struct TKeyValue {
    IniKeySpan span;
    std::vector<TToken> tokens;
};

// Cuts exactly count numbers, so a caller can index tokens up to count without checking how many
// the value really holds. A missing key and a value the number list rejects both give nothing, and
// the callers do not tell them apart.
std::optional<TKeyValue> KeyValueOf(const IniFile& ini, std::string_view section,
                                    std::string_view key, std::size_t count) {
    const std::optional<IniKeySpan> span = ini.KeySpan(section, key);
    if (!span) return std::nullopt;
    const std::string_view value =
        ini.Text().substr(span->valueStart, span->valueEnd - span->valueStart);
    TKeyValue read{*span, {}};
    try {
        NumberList numbers = NumberList::Over(value);
        for (std::size_t i = 0; i < count; ++i) {
            // Next has to run first: TokenStart and Position then bound the number it has just
            // cut.
            const double number = numbers.Next();
            read.tokens.push_back({numbers.TokenStart(), numbers.Position(), number});
        }
    } catch (const AppError&) {
        return std::nullopt;  // a value the load could not have read whole
    }
    return read;
}

// The number in the file that the reader scales back to the scene value wanted: the shortest
// text among the quotient and its nearest neighbours that lands exactly there, else the
// quotient's.
std::string NumberText(double wanted, double scale) {
    // The scale must not be 0 here. SetNumbers and Add refuse that case before they ask for a
    // coordinate's text.
    const double quotient = wanted / scale;
    std::string best = ShortestNumber(quotient);
    bool lands = quotient * scale == wanted;
    double below = quotient, above = quotient;
    // Tries the four doubles on each side of the quotient, since the rounded division may miss the
    // one that multiplies back exactly. With wanted 3 and scale 0.5 the quotient 6 already lands,
    // and no neighbour does, so 6 is kept.
    for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, -std::numeric_limits<double>::infinity());
        above = std::nextafter(above, std::numeric_limits<double>::infinity());
        for (const double candidate : {below, above}) {
            std::string text = ShortestNumber(candidate);
            // The first candidate that lands replaces a quotient that does not, however long its
            // text is. After that only a strictly shorter text wins, so a tie stays with the
            // candidate nearer to the quotient.
            if (candidate * scale == wanted && (!lands || text.size() < best.size())) {
                best = std::move(text);
                lands = true;
            }
        }
    }
    return best;
}

// Going through an integer keeps a fraction or an exponent out of the text.
std::string MaterialText(double number) {
    return std::to_string(static_cast<long long>(std::llround(number)));
}

// How a scene value is written as the number of this kind.
std::string TextOf(TNumberKind kind, double wanted, double scale) {
    // Only a coordinate is divided by the scale; the other kinds are written in the units they are
    // read in. This must stay the reverse of SceneValue, or an edited number would read back as
    // something else.
    switch (kind) {
        case TNumberKind::Material:
            return MaterialText(wanted);
        case TNumberKind::Coordinate:
            return NumberText(wanted, scale);
        case TNumberKind::Plain:
            return ShortestNumber(wanted);
    }
    return ShortestNumber(wanted);
}

// The scene value a number of this kind reads as.
double SceneValue(TNumberKind kind, double read, double scale) {
    // SetNumbers compares in these units, after rounding and scaling. A material spelled 1.0
    // therefore equals a wanted 1 and keeps its spelling.
    switch (kind) {
        case TNumberKind::Material:
            return double(RoundHalfEven(read));
        case TNumberKind::Coordinate:
            return read * scale;
        case TNumberKind::Plain:
            return read;
    }
    return read;
}

// The hunks that give a value new texts for some of its numbers: each number in place, and
// the numbers it left out appended after it, with "0" for those left as they read.
std::vector<TTextHunk> TokenHunks(const TKeyValue& value, std::string_view text,
                                  const std::vector<std::optional<std::string>>& texts) {
    // The value must hold at least as many tokens as there are texts, so callers pass KeyValueOf
    // the same count. For the value "1 2" with only the fourth text set, to "7", the one hunk
    // appends " 0 7": the third number has to be spelled out to keep the fourth in its place.
    std::vector<TTextHunk> hunks;
    std::string appended;
    const std::size_t valueStart = value.span.valueStart;
    const std::size_t valueEnd = value.span.valueEnd;
    // One past the last number to change. Stopping there leaves trailing numbers the value omits
    // unwritten, so an edit of an early number does not lengthen the value.
    std::size_t lastChanged = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i]) lastChanged = i + 1;
    for (std::size_t i = 0; i < lastChanged; ++i) {
        const TToken& token = value.tokens[i];
        // A token with no width is a number the value leaves out: there is nothing to replace, so
        // its text is collected for the end.
        if (token.start < token.end) {
            if (!texts[i]) continue;
            const std::size_t offset = valueStart + token.start;
            // The hunk carries the old bytes as well, which lets Applied check the text it is
            // given and Inverse swap the two sides.
            hunks.push_back(
                {offset, std::string(text.substr(offset, token.end - token.start)), *texts[i]});
        } else {
            // A blank parts each appended number from the one before it, except for the first
            // number of an empty value, which follows the "=" directly.
            appended += (valueStart == valueEnd && appended.empty()) ? "" : " ";
            appended += texts[i].value_or("0");
        }
    }
    // Removes nothing and stands at the value's end, after every token, so the hunks stay in
    // offset order.
    if (!appended.empty()) hunks.push_back({valueEnd, "", appended});
    return hunks;
}

// The bytes a key's line takes: its line with its line ending; for a last line without one,
// the line ending before it instead, so that the file still ends as it did.
TTextHunk LineRemoval(std::string_view text, const IniKeySpan& span) {
    std::size_t start = span.lineStart, end = span.lineEnd;
    // The test for an empty span comes before text[end - 1], which therefore is not read for a
    // line without bytes.
    const bool unended = end == text.size() && (end == start || text[end - 1] != '\n');
    // For "a=1\r\nb=2", removing the second line starts at 5, steps back over "\n" and "\r" to 3,
    // and leaves "a=1". A line at the very start of the file has no ending before it to take.
    if (unended && start > 0) {
        --start;
        if (start > 0 && text[start - 1] == '\r') --start;
    }
    return {start, std::string(text.substr(start, end - start)), ""};
}

// The number after a name's letter, when the rest of the name is digits.
std::optional<uint64_t> NumberAfter(std::string_view name, char letter) {
    // Only the name's letter is folded, so the letter passed in must already be in the case
    // FoldCase gives.
    if (name.size() < 2 || FoldCase(name.front()) != letter) return std::nullopt;
    uint64_t number = 0;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(name.data() + 1, last, number);
    // Both tests are needed: the error covers a first character that is no digit and a number too
    // large for 64 bits, while the end position catches trailing text as in "o1a".
    if (error != std::errc() || end != last) return std::nullopt;
    return number;
}

}  // namespace

// Copies the untouched text between hunks and puts each insertion in place of what it removes,
// with from marking how far the old text is used up. The hunk {2, "1", "25"} turns "a=1" into
// "a=25".
std::optional<std::string> Applied(std::string_view text, const TTextChange& change) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (const TTextHunk& hunk : change.hunks) {
        // A hunk that starts before the previous one ended is out of order or overlaps, and fails
        // the whole change. Equal offsets pass when the earlier hunk removes nothing, so
        // insertions at one place follow each other in list order.
        if (hunk.offset < from || text.substr(hunk.offset, hunk.removed.size()) != hunk.removed)
            return std::nullopt;
        result.append(text.substr(from, hunk.offset - from));
        result += hunk.inserted;
        from = hunk.offset + hunk.removed.size();
    }
    result.append(text.substr(from));
    return result;
}

// Offsets move by what the earlier hunks added or took away. If {2, "1", "25"} is followed by {6,
// "3", "4"}, the text grows by one byte before the second, so the inverse holds {2, "25", "1"} and
// {7, "4", "3"}.
TTextChange Inverse(const TTextChange& change) {
    TTextChange inverse;
    // Signed, because a hunk that removes more than it inserts moves later offsets back.
    std::ptrdiff_t shift = 0;
    for (const TTextHunk& hunk : change.hunks) {
        inverse.hunks.push_back(
            {std::size_t(std::ptrdiff_t(hunk.offset) + shift), hunk.inserted, hunk.removed});
        shift += std::ptrdiff_t(hunk.inserted.size()) - std::ptrdiff_t(hunk.removed.size());
    }
    return inverse;
}

// The index must be one of facts.sources.objects, as at() throws otherwise. A type that takes no
// numbers, or a source whose line is 0, gives nothing before the text is searched.
std::optional<TObjectNumbers> ObjectNumbersOf(const SceneFacts& facts, std::size_t object) {
    const TObjectSource& source = facts.sources.objects.at(object);
    const std::size_t count = NumberCountOf(source.type);
    if (count == 0 || source.line == 0) return std::nullopt;
    const std::optional<TKeyValue> value = KeyValueOf(facts.ini, Objects, source.key, count);
    if (!value) return std::nullopt;
    std::vector<double> numbers;
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(SceneValue(NumberKindOf(source.type, i), value->tokens[i].value,
                                     facts.scene.SceneScale));
    return FromValueNumbers(source.type, numbers);
}

// Every hunk offset refers to this text as loaded, which is not altered while edits are gathered.
// Earlier calls therefore never shift the offsets of later ones.
TSceneEdit::TSceneEdit(const SceneFacts& facts) : facts_(facts), text_(facts.ini.Text()) {}

// Keeps the first reason only. Later calls may go on gathering, but Finish returns this refusal
// before it looks at the hunks.
void TSceneEdit::Refuse(std::string message) {
    if (!refusal_) refusal_ = std::move(message);
}

void TSceneEdit::SetNumbers(std::size_t object, const TObjectNumbers& meant) {
    const TObjectSource& source = facts_.sources.objects.at(object);
    const std::size_t count = NumberCountOf(source.type);
    const std::optional<TKeyValue> value = count == 0 || source.line == 0
                                               ? std::nullopt
                                               : KeyValueOf(facts_.ini, Objects, source.key, count);
    const std::vector<double> numbers = ValueNumbers(meant);
    // The type check also guards the indexing below: count comes from the source's type, while the
    // numbers come from the type of meant.
    if (!value || TypeOf(meant) != source.type)
        return Refuse("[Objekty] " + source.key + " cannot be edited: it makes no wall");
    const double scale = facts_.scene.SceneScale;
    std::vector<std::optional<std::string>> texts(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TNumberKind kind = NumberKindOf(source.type, i);
        // Compares values, not spellings, so "1.50" stays as it is when 1.5 is wanted. A number
        // left out reads as 0, and a wanted 0 leaves it out.
        if (SceneValue(kind, value->tokens[i].value, scale) == numbers[i]) continue;
        // Reached only for a coordinate that has to change, so with a scale of 0 other numbers can
        // still be edited. It must come before Text, which would divide by the scale.
        if (kind == TNumberKind::Coordinate && scale == 0)
            return Refuse("Meritko is 0: every wall is a point, and none can be placed");
        texts[i] = Text(kind, numbers[i]);
    }
    // Hunks and intent are recorded only after all numbers have passed, so a refusal above leaves
    // neither behind. Rewriting the same number in a second call adds a second hunk over the same
    // bytes, which Finish refuses as an overlap.
    for (TTextHunk& hunk : TokenHunks(*value, text_, texts)) hunks_.push_back(std::move(hunk));
    intent_.changed.insert_or_assign(object, meant);
}

void TSceneEdit::Add(const TObjectNumbers& meant) {
    const double scale = facts_.scene.SceneScale;
    const TObjectType type = TypeOf(meant);
    const std::vector<double> numbers = ValueNumbers(meant);
    if (scale == 0) return Refuse("Meritko is 0: every wall is a point, and none can be placed");
    // The name is picked before the object joins intent_.added, which FreeName reads. Recording it
    // at the end is what gives the next Add a different name.
    std::string name = FreeName(type == TObjectType::Box ? Box.prefix : Wall.prefix);
    std::string line = name + "=";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        line += (i > 0 ? " " : "") + Text(NumberKindOf(type, i), numbers[i]);
    Append(Objects, line);
    intent_.added.push_back({std::move(name), meant});
}

// Affects only texts made after it, so it has to be called before the SetNumbers or Add that
// should use the spelling. Where the object has no readable value it does nothing instead of
// refusing, since a spelling is only a preference.
void TSceneEdit::SpellLike(std::size_t object) {
    const TObjectSource& source = facts_.sources.objects.at(object);
    const std::size_t count = NumberCountOf(source.type);
    if (count == 0 || source.line == 0) return;
    const std::optional<TKeyValue> value = KeyValueOf(facts_.ini, Objects, source.key, count);
    if (!value) return;
    const std::size_t valueStart = value->span.valueStart;
    for (std::size_t i = 0; i < count; ++i) {
        const TToken& token = value->tokens[i];
        if (NumberKindOf(source.type, i) != TNumberKind::Coordinate || token.start >= token.end)
            continue;
        // Pairs the scaled value with the file's own text. With a scale of 0.5, "3.0" is kept
        // under 1.5, and a coordinate wanted at 1.5 is then written "3.0".
        spellings_.emplace_back(
            SceneValue(TNumberKind::Coordinate, token.value, facts_.scene.SceneScale),
            std::string(text_.substr(valueStart + token.start, token.end - token.start)));
    }
}

std::string TSceneEdit::Text(TNumberKind kind, double wanted) const {
    // The match is exact and the earliest spelling recorded wins.
    if (kind == TNumberKind::Coordinate)
        for (const auto& [value, spelled] : spellings_)
            if (value == wanted) return spelled;
    return TextOf(kind, wanted, facts_.scene.SceneScale);
}

void TSceneEdit::Delete(std::size_t object) {
    const TObjectSource& source = facts_.sources.objects.at(object);
    const std::optional<IniKeySpan> span =
        source.line == 0 ? std::nullopt : facts_.ini.KeySpan(Objects, source.key);
    // Refusing here keeps intent_.deleted in step with the hunks: an object is listed as deleted
    // only when its line's removal is recorded.
    if (!span) return Refuse("[Objekty] " + source.key + " cannot be deleted: it was not read");
    hunks_.push_back(LineRemoval(text_, *span));
    intent_.deleted.insert(object);
}

void TSceneEdit::SetStart(const TVertex& start, double yaw, std::optional<double> pitch) {
    SetGlobal(SceneSchema::Start, {start.x, start.y, start.z});
    // Slots left empty mean that the number stays as it reads, which is how an absent pitch leaves
    // the file's pitch alone.
    std::vector<std::optional<double>> angles(Natoceni.numbers);
    angles[NatoceniYaw] = yaw;
    angles[NatoceniPitch] = pitch;
    SetGlobal(Natoceni, angles);
    // The proof needs a definite pitch, so the loaded scene's stands in when none is given.
    intent_.start = {start, yaw, pitch.value_or(facts_.scene.StartPitch)};
}

void TSceneEdit::SetGlobal(const TSchemaKey& key,
                           const std::vector<std::optional<double>>& wanted) {
    const std::optional<TKeyValue> value = KeyValueOf(facts_.ini, Globals, key.name, wanted.size());
    if (!value) {
        // A key the file leaves out reads as its default; written whole, it reads the same.
        NumberList defaults = NumberList::Over(key.def);
        std::string line = std::string(key.name) + "=";
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // Drawn on every pass, even when a wanted number replaces it, to keep the defaults in
            // step with i. With a default of "5 0" and only the second number wanted as 90, the
            // line gets "5 90".
            const double def = defaults.Next();
            line += (i ? " " : "") + ShortestNumber(wanted[i].value_or(def));
        }
        return Append(Globals, line);
    }
    std::vector<std::optional<std::string>> texts(wanted.size());
    // Unlike object coordinates, these numbers are compared and written without the scale.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] && *wanted[i] != value->tokens[i].value)
            texts[i] = ShortestNumber(*wanted[i]);
    for (TTextHunk& hunk : TokenHunks(*value, text_, texts)) hunks_.push_back(std::move(hunk));
}

void TSceneEdit::Append(std::string_view section, std::string line) {
    // Gathers all lines for one section under one entry, so Finish makes a single insertion per
    // section with the lines in the order they were added.
    for (auto& [name, lines] : appended_) {
        if (name == section) return lines.push_back(std::move(line));
    }
    appended_.push_back({std::string(section), {std::move(line)}});
}

std::string TSceneEdit::FreeName(char letter) const {
    std::vector<std::string> names;
    // Names of objects deleted in this same edit are still in the parsed file, so they are not
    // handed out again.
    for (const IniName& key : facts_.ini.AllKeyNames(Objects)) names.emplace_back(key.name);
    for (const TAddedObject& added : intent_.added) names.push_back(added.key);
    uint64_t next = 1;
    // Goes one past the highest number in use and does not fill gaps: with o1 and o3 present the
    // next name is o4.
    for (const std::string& name : names) {
        const std::optional<uint64_t> number = NumberAfter(name, letter);
        // Adding 1 to the largest 64-bit number would wrap to 0, so that number is passed over
        // here and left to the comparison of whole names below.
        if (number && *number < std::numeric_limits<uint64_t>::max())
            next = std::max(next, *number + 1);
    }
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return EqualNoCase(name, candidate); });
    };
    std::string name;
    do name = letter + std::to_string(next++);
    while (taken(name));
    return name;
}

std::optional<std::string> TSceneEdit::ValueOf(std::size_t object) const {
    const TObjectSource& source = facts_.sources.objects.at(object);
    const std::optional<IniKeySpan> span =
        source.line == 0 ? std::nullopt : facts_.ini.KeySpan(Objects, source.key);
    if (!span || span->valueCut) return std::nullopt;
    // The hunks within the value, numbers appended at its end included.
    TTextChange within;
    // Takes only hunks that lie wholly within the value and moves their offsets to count from its
    // start. The hunk of a Delete begins before the value, so it is not applied here.
    for (const TTextHunk& hunk : hunks_)
        if (hunk.offset >= span->valueStart && hunk.offset + hunk.removed.size() <= span->valueEnd)
            within.hunks.push_back({hunk.offset - span->valueStart, hunk.removed, hunk.inserted});
    std::stable_sort(within.hunks.begin(), within.hunks.end(),
                     [](const TTextHunk& a, const TTextHunk& b) { return a.offset < b.offset; });
    return Applied(text_.substr(span->valueStart, span->valueEnd - span->valueStart), within);
}

// Changes nothing in the edit, so it can be called again after more steps. The order matters: a
// recorded refusal first, then the joined and sorted hunks, then the edited text, and last the
// proof on that text.
TEditOutcome TSceneEdit::Finish(std::shared_ptr<const TSceneRead>* readBack) const {
    if (refusal_) return TEditRefusal{*refusal_};
    TTextChange change{hunks_};
    for (const auto& [section, lines] : appended_)
        change.hunks.push_back(LinesAddedToSection(facts_.ini, section, lines));
    // Calls may come in any order, while Applied needs ascending offsets. The stable sort keeps
    // insertions at one offset in the order they were made.
    std::stable_sort(change.hunks.begin(), change.hunks.end(),
                     [](const TTextHunk& a, const TTextHunk& b) { return a.offset < b.offset; });
    const std::optional<std::string> edited = Applied(text_, change);
    if (!edited) return TEditRefusal{"These edits overlap; make them one at a time"};
    if (auto refusal = ReadBackRefusal(facts_, *edited, intent_, readBack))
        return TEditRefusal{*refusal};
    return change;
}

std::string NewSceneText(std::string_view textureFolder, std::string_view textureFile) {
    // The floor's first number, 1, matches the ID of the material section. Its corners run from -5
    // to 5 in x and z at height 0, a square of 10 by 10, and the start lies 0.15 above it.
    return "; A new scene. Scene units are metres; y is up, the walker starts looking along -z.\n"
           "\n"
           "[Globals]\n"
           "Meritko=1\n"
           "Vyska=0.9\n"
           "Skrceni=0.3\n"
           "Start=0 0.15 3\n"
           "Natoceni=0 0\n"
           "Vyskok=0.01\n"
           "TexturyDir=" +
           std::string(textureFolder) +
           "\n"
           "\n"
           "[mPodlaha]\n"
           "ID=1\n"
           "Soubor=" +
           std::string(textureFile) +
           "\n"
           "SirkaNa1=0.5\n"
           "VyskaNa1=0.5\n"
           "\n"
           "[Objekty]\n"
           "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n";
}
