// tarvik-scene: a scene author's companion to the program, on the program's own code.
//
// Message boxes that the reader and the texture readers show go to standard error as
// "caption: text": no handler is installed, which is what the platform layer does then.
#include <cstring>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "platform/LargeBlocks.h"
#include "window/UserSettings.h"

namespace {

// One row per subcommand: its name, its usage lines and what runs it with argv[0] and the words
// after its name.
struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(char* argv0, std::span<char* const> args);
};

constexpr Command Commands[] = {
    {"check", "check FILE...", [](char*, std::span<char* const> args) { return RunCheck(args); }},
    {"dump", "dump FILE [--texels]",
     [](char*, std::span<char* const> args) { return RunDump(args); }},
    {"render", "render FILE OUT.png [--size WxH] [--feet X Y Z] [--angles PITCH YAW]", RunRender},
    {"walk", "walk FILE [--keyspeed N] [--mouse SENSX SENSY INVX INVY] [--size WxH]",
     [](char*, std::span<char* const> args) { return RunWalk(args); }},
    {"bench", "bench FILE [--size WxH] [--frames N]", RunBench},
    {"map", "map FILE OUT.png|OUT.svg [--size WxH] [--findings]", RunMap},
    {"view",
     "view FILE [--watch] [--plan] [--size WxH] [--feet X Y Z] [--angles PITCH YAW]\n"
     "                    [--keyspeed N] [--mouse SENSX SENSY INVX INVY]",
     RunView},
    {"edit",
     "edit FILE [--size WxH] [--feet X Y Z] [--angles PITCH YAW] [--keyspeed N]\n"
     "                    [--mouse SENSX SENSY INVX INVY]",
     RunEdit},
    {"thumbnail", "thumbnail IN OUT.png SIZE",
     [](char*, std::span<char* const> args) { return RunThumbnail(args); }},
    {"export", "export FILE OUT.glb|OUT.gltf",
     [](char*, std::span<char* const> args) { return RunExport(args); }},
};

// "MIN..MAX" of a number setting, as the settings table keeps it and the options take it.
std::string RangeOf(int TUserSettings::*member) {
    const TSettingKey& row = SettingKeyOf(member);
    return std::to_string(row.minimum) + ".." + std::to_string(row.maximum);
}

std::string UsageNotes() {
    const std::string x = RangeOf(&TUserSettings::mouseSensitivityX);
    const std::string y = RangeOf(&TUserSettings::mouseSensitivityY);
    return "walk reads commands from standard input, one a line: frames N, down CODE, up CODE,\n"
           "char C, mouse X Y. --keyspeed (" +
           RangeOf(&TUserSettings::keyboardSpeed) + "), --mouse sensitivities (" +
           (x == y ? x : x + ", " + y) +
           ") and inversions\n"
           "(0 or 1) are the values of the settings dialog. thumbnail's IN may be a file:// URI;\n"
           "its picture's longer side is SIZE. --version prints the version.\n";
}

std::string Usage() {
    std::string usage;
    for (const Command& command : Commands) {
        usage += usage.empty() ? "usage: " : "       ";
        usage.append("tarvik-scene ").append(command.usage).append("\n");
    }
    return usage.append(UsageNotes());
}

// The commands that walk a scene frame after frame in a window: bench, to time the frames the
// program draws, and view and edit, which are the program's own walk. They get the program's
// allocator setting (platform/LargeBlocks.h) for the frames it speeds up on the software renderer
// (a frame of the largest scene about a third faster). The other commands draw at most one frame or
// none, where the setting would only keep up to 256 MB of freed memory in the process.
bool WalksFrames(std::string_view command) {
    return command == "bench" || command == "view" || command == "edit";
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : Commands)
        if (command.name == name) return &command;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << Usage();
        return 2;
    }
    const std::string_view name = argv[1];
    if (WalksFrames(name)) KeepLargeBlocksOnTheHeap();  // before any thread starts
    const std::span<char* const> args(argv + 2, std::size_t(argc - 2));
    try {
        if (const Command* command = FindCommand(name)) return command->run(argv[0], args);
        if (name == "--help" || name == "help") {
            std::cout << Usage();
            return 0;
        }
        if (name == "--version") {
            std::cout << "tarvik-scene " TARVIK_VERSION "\n";
            return 0;
        }
        throw UsageError("unknown command \"" + std::string(name) + "\"");
    } catch (const UsageError& error) {
        std::cerr << "tarvik-scene: " << error.what() << '\n' << Usage();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "tarvik-scene: " << error.what() << '\n';
        return 1;
    }
}
