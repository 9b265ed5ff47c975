// tarvik-scene's bash completion, run as bash runs it: bash-completion's own functions loaded,
// the command line in COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT, the function called as
// "complete -F" calls it, in a folder with a file of each kind; the words it offers are compared.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolRun.h"

namespace {

const std::string Completion = TARVIK_TEST_SOURCE_DIR "/../packaging/tarvik-scene.bash";
const std::string BashCompletion = "/usr/share/bash-completion/bash_completion";

// The words offered for the command line, whose last word is the one being completed (empty
// after a trailing blank), sorted.
std::vector<std::string> Offered(const ScopedTempDir& dir, const std::string& line) {
    std::vector<std::string> words;
    std::istringstream split(line);
    for (std::string word; split >> word;) words.push_back(word);
    if (line.ends_with(" ")) words.push_back("");
    std::string array;
    for (const std::string& word : words) array += ShellQuoted(word) + " ";
    const std::string script =
        "cd " + ShellQuoted(dir.folder()) + " && source " + BashCompletion + " && source " +
        ShellQuoted(Completion) + " && COMP_WORDS=(" + array +
        ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
        " && COMP_LINE=" + ShellQuoted(line) +
        " && COMP_POINT=${#COMP_LINE} && _tarvik_scene tarvik-scene " + ShellQuoted(words.back()) +
        " " + ShellQuoted(words[words.size() - 2]) + " && printf '%s\\n' \"${COMPREPLY[@]}\"";
    const ToolResult result = RunProgram(dir, "/bin/bash", {"-c", script});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> offered;
    for (const std::string& word : Lines(result.out))
        if (!word.empty()) offered.push_back(word);
    std::sort(offered.begin(), offered.end());
    return offered;
}

TEST(Completion, OffersCommandsOptionsScenesAndPictures) {
    ScopedTempDir dir;
    for (const char* file : {"a.tvk", "b.png", "c.svg", "d.txt", "e.glb", "folder/x.tvk"})
        dir.Write(file, "");
    using Words = std::vector<std::string>;
    const std::pair<std::string, Words> cases[] = {
        {"tarvik-scene ",
         {"--help", "--version", "bench", "check", "dump", "edit", "export", "map", "render",
          "thumbnail", "view", "walk"}},
        {"tarvik-scene th", {"thumbnail"}},
        {"tarvik-scene render ", {"a.tvk", "folder"}},
        {"tarvik-scene check a.tvk ", {"a.tvk", "folder"}},
        {"tarvik-scene render a.tvk ", {"b.png", "folder"}},
        {"tarvik-scene map a.tvk ", {"b.png", "c.svg", "folder"}},
        {"tarvik-scene export a.tvk ", {"e.glb", "folder"}},
        {"tarvik-scene thumbnail a.tvk b.png ", {}},
        {"tarvik-scene render a.tvk --", {"--angles", "--feet", "--size"}},
        {"tarvik-scene view --w", {"--watch"}},
        {"tarvik-scene edit ", {"a.tvk", "folder"}},
        {"tarvik-scene render --feet 1 ", {}},  // the feet's second number
        {"tarvik-scene render --feet 1 2 3 ", {"a.tvk", "folder"}},
        {"tarvik-scene view --size 10x10 a.tvk ", {}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(Offered(dir, line), expected) << line;
}

}  // namespace
