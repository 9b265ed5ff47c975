// tarvik-scene: a scene author's companion to the program, on the program's own code.
//
// Message boxes that the reader and the texture readers show go to standard error as
// "caption: text": no handler is installed, which is what the platform layer does then.
#include <cstring>
#include <exception>
#include <iostream>
#include <span>
#include <string_view>

#include "Commands.h"
#include "Options.h"

namespace {

constexpr const char* Usage =
    "usage: tarvik-scene check FILE\n"
    "       tarvik-scene dump FILE [--texels]\n"
    "       tarvik-scene render FILE OUT.png [--size WxH] [--feet X Y Z] [--angles PITCH YAW]\n"
    "       tarvik-scene walk FILE [--keyspeed N] [--mouse SENSX SENSY INVX INVY] [--size WxH]\n"
    "       tarvik-scene bench FILE [--size WxH] [--frames N]\n"
    "       tarvik-scene map FILE OUT.png|OUT.svg [--size WxH]\n"
    "       tarvik-scene view FILE [--size WxH] [--feet X Y Z] [--angles PITCH YAW]\n"
    "                         [--keyspeed N] [--mouse SENSX SENSY INVX INVY]\n"
    "walk reads commands from standard input, one a line: frames N, down CODE, up CODE,\n"
    "char C, mouse X Y. --keyspeed (1..40), --mouse sensitivities (0..40) and inversions\n"
    "(0 or 1) are the values of the settings dialog.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << Usage;
        return 2;
    }
    const std::string_view command = argv[1];
    const std::span<char* const> args(argv + 2, std::size_t(argc - 2));
    try {
        if (command == "check") return RunCheck(args);
        if (command == "dump") return RunDump(args);
        if (command == "render") return RunRender(argv[0], args);
        if (command == "walk") return RunWalk(args);
        if (command == "bench") return RunBench(argv[0], args);
        if (command == "map") return RunMap(argv[0], args);
        if (command == "view") return RunView(argv[0], args);
        if (command == "--help" || command == "help") {
            std::cout << Usage;
            return 0;
        }
        throw UsageError("unknown command \"" + std::string(command) + "\"");
    } catch (const UsageError& error) {
        std::cerr << "tarvik-scene: " << error.what() << '\n' << Usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "tarvik-scene: " << error.what() << '\n';
        return 1;
    }
}
