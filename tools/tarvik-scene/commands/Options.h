// The command line of tarvik-scene: the subcommands' arguments and options.
//
// Owns the parsing of words into numbers and sizes; a word that does not parse is a usage
// error (UsageError), which main reports with the usage text. Does not read files: whether the
// scene file exists is ReportMissingFile's question (Commands.h).
// Hand-written rather than QCommandLineParser: options here take several values ("--feet X Y
// Z", "--mouse" four), and those values may be negative numbers, which that parser's
// one-value options would read as options of their own.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Walker.h"
#include "window/SceneSettings.h"

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowSize {
    int width = 640;
    int height = 480;
};

// The words of one subcommand's command line, taken front to back.
class Arguments {
  public:
    explicit Arguments(std::span<char* const> words);

    // The next word that is not an option; UsageError when there is none.
    std::string TakeOperand(std::string_view what);
    // Every word left that is not an option, at least one; UsageError when there is none.
    std::vector<std::string> TakeOperands(std::string_view what);
    // Removes the option and returns true when it is present (anywhere).
    bool TakeFlag(std::string_view name);
    // Removes the option with its count values and returns them, or nothing when absent.
    std::optional<std::vector<std::string>> TakeOption(std::string_view name, std::size_t count);
    // UsageError when any word is left over.
    void ExpectEnd() const;

  private:
    std::vector<std::string> words_;
};

// A decimal number as C writes it ("1", "-0.5", "1e3"); UsageError otherwise.
double ParseNumber(std::string_view word);
// A whole number within [min, max]; UsageError otherwise.
int ParseInteger(std::string_view word, int min, int max);
// "WxH", both at least 1 pixel.
WindowSize ParseSize(std::string_view word);

// "--feet X Y Z" and "--angles PITCH YAW": where the walker stands and looks instead of the
// scene's start.
struct ViewPoint {
    std::optional<TVertex> feet;
    std::optional<std::pair<double, double>> angles;  // pitch, yaw in degrees

    // The walker moved and turned as asked; what was not asked stays.
    void Apply(TWalker& walker) const;
};
ViewPoint TakeViewPoint(Arguments& arguments);

// "--keyspeed N" and "--mouse SENSX SENSY INVX INVY" into the settings dialog's values they
// stand for, each within the range the settings table (SettingKeys) keeps it in; the values
// not given stay as they are.
void TakeWalkerSettings(Arguments& arguments, TFixedSceneSettings& settings);
