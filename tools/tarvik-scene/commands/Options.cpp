// The command line of tarvik-scene.
#include "commands/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "window/UserSettings.h"

namespace {

// The largest width or height ParseSize accepts, in pixels: 16384 passes, 16385 is a usage error.
constexpr int MaxSide = 16384;

// The word as a value of the setting, within the range the settings table gives it.
template <typename Value>
void TakeSetting(std::string_view word, TUserSettings& settings, Value TUserSettings::*member) {
    // The member pointer picks both the table row that gives the range and the field to fill.
    // ParseInteger checks the range first, so the cast only sees a value the table allows.
    const TSettingKey& row = SettingKeyOf(member);
    settings.*member = static_cast<Value>(ParseInteger(word, row.minimum, row.maximum));
}

}  // namespace

// Copies the words, since each Take method erases what it returns; the caller's span stays intact
// and can be parsed again, as RunView does.
Arguments::Arguments(std::span<char* const> words) : words_(words.begin(), words.end()) {}

// Only a leading "--" marks an option, so "-5" counts as an operand. Options with values must
// therefore be taken first: with "--feet 1 2 3 FILE" still whole, this would return "1".
std::string Arguments::TakeOperand(std::string_view what) {
    const auto found = std::find_if(words_.begin(), words_.end(), [](const std::string& word) {
        return !word.starts_with("--");
    });
    if (found == words_.end()) throw UsageError("missing " + std::string(what));
    std::string operand = *found;
    words_.erase(found);
    return operand;
}

std::vector<std::string> Arguments::TakeOperands(std::string_view what) {
    // The first call throws when there is no operand, which guarantees at least one; the loop then
    // takes the rest in order.
    std::vector<std::string> operands{TakeOperand(what)};
    while (std::any_of(words_.begin(), words_.end(),
                       [](const std::string& word) { return !word.starts_with("--"); }))
        operands.push_back(TakeOperand(what));
    return operands;
}

bool Arguments::TakeFlag(std::string_view name) {
    const auto found = std::find(words_.begin(), words_.end(), name);
    if (found == words_.end()) return false;
    // Removes one occurrence; a repeated flag stays behind and ExpectEnd rejects it.
    words_.erase(found);
    return true;
}

std::optional<std::vector<std::string>> Arguments::TakeOption(std::string_view name,
                                                              std::size_t count) {
    const auto found = std::find(words_.begin(), words_.end(), name);
    if (found == words_.end()) return std::nullopt;
    // The distance to the end counts the option itself, so it must exceed count: "--size" as the
    // last word gives 1 <= 1 and throws. The values are taken whatever they look like, so negative
    // numbers pass.
    if (std::size_t(words_.end() - found) <= count)
        throw UsageError(std::string(name) + " needs " + std::to_string(count) + " value(s)");
    std::vector<std::string> values(found + 1, found + 1 + long(count));
    words_.erase(found, found + 1 + long(count));
    return values;
}

void Arguments::ExpectEnd() const {
    if (!words_.empty()) throw UsageError("unexpected argument \"" + words_.front() + "\"");
}

double ParseNumber(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Parsing must use up the whole word, so "1.5m" fails; from_chars also reads "inf" and "nan",
    // which the last test refuses.
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value))
        throw UsageError("\"" + std::string(word) + "\" is not a number");
    return value;
}

int ParseInteger(std::string_view word, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A number too large for int sets error, so it is refused like one outside the range.
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < min ||
        value > max)
        throw UsageError("\"" + std::string(word) + "\" is not a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max));
    return value;
}

WindowSize ParseSize(std::string_view word) {
    // Splits at the first x: "640x480" gives 640 and 480. In "640x480x2" the second part is
    // "480x2", which ParseInteger refuses, as it does an empty side.
    const std::size_t x = word.find('x');
    if (x == std::string_view::npos) throw UsageError("a size is written WxH, as 640x480");
    return {ParseInteger(word.substr(0, x), 1, MaxSide),
            ParseInteger(word.substr(x + 1), 1, MaxSide)};
}

void ViewPoint::Apply(TWalker& walker) const {
    if (feet) PlaceFeet(walker, *feet);
    // The pair's order matters: the first angle goes to UhelX, the second to UhelY.
    if (angles) std::tie(walker.UhelX, walker.UhelY) = *angles;
}

ViewPoint TakeViewPoint(Arguments& arguments) {
    ViewPoint point;
    if (const auto feet = arguments.TakeOption("--feet", 3))
        point.feet =
            TVertex{ParseNumber((*feet)[0]), ParseNumber((*feet)[1]), ParseNumber((*feet)[2])};
    if (const auto angles = arguments.TakeOption("--angles", 2))
        point.angles = {ParseNumber((*angles)[0]), ParseNumber((*angles)[1])};
    return point;
}

void TakeWalkerSettings(Arguments& arguments, TFixedSceneSettings& settings) {
    if (const auto speed = arguments.TakeOption("--keyspeed", 1))
        TakeSetting((*speed)[0], settings, &TUserSettings::keyboardSpeed);
    // All four values must be given together. Each is stored as soon as it parses, so a bad fourth
    // one throws with the first three already changed in settings.
    if (const auto mouse = arguments.TakeOption("--mouse", 4)) {
        TakeSetting((*mouse)[0], settings, &TUserSettings::mouseSensitivityX);
        TakeSetting((*mouse)[1], settings, &TUserSettings::mouseSensitivityY);
        TakeSetting((*mouse)[2], settings, &TUserSettings::invertMouseX);
        TakeSetting((*mouse)[3], settings, &TUserSettings::invertMouseY);
    }
}
