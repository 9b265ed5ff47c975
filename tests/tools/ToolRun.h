// Running the built tarvik-scene (or another program) in a test, and the small files its
// scenes need.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "textures/TextureFixtures.h"

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a program with the words given and the text on its standard input; its input and
// outputs pass through files in the folder.
inline ToolResult RunProgram(const ScopedTempDir& dir, const std::string& program,
                             const std::vector<std::string>& words, const std::string& input = "") {
    const std::string in = dir.Write("tool.in", input);
    const std::string out = dir.folder() + "tool.out", err = dir.folder() + "tool.err";
    std::string command = ShellQuoted(program);
    for (const auto& word : words) command += " " + ShellQuoted(word);
    command += " <" + ShellQuoted(in) + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

// Runs the built tarvik-scene with the words given and the text on its standard input.
inline ToolResult RunTool(const ScopedTempDir& dir, const std::vector<std::string>& words,
                          const std::string& input = "") {
    return RunProgram(dir, TARVIK_BINARY_DIR "/tarvik-scene", words, input);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An uncompressed 24-bit bottom-up BMP; pixels are 0xRRGGBB, bottom row first.
inline std::string BmpFile(int width, int height, const std::vector<uint32_t>& rgbBottomUp) {
    const uint32_t stride = uint32_t(width * 3 + 3) / 4 * 4;
    return WriteBmp({.width = width, .height = height, .imageSize = stride * uint32_t(height)},
                    [&](int x, int y) {
                        const uint32_t rgb = rgbBottomUp[std::size_t(y * width + x)];
                        return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
                    });
}

inline std::string WhiteBmp() {
    return BmpFile(2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
}
