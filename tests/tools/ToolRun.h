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

// An uncompressed 24-bit bottom-up BMP; pixels are RGB, bottom row first.
inline std::string BmpFile(int width, int height, const std::vector<uint32_t>& rgbBottomUp) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const int size = 54 + stride * height;
    std::string bytes(std::size_t(size), '\0');
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put32(26, 1 | (24 << 16));  // one plane, 24 bits
    put32(34, uint32_t(stride * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = rgbBottomUp[std::size_t(y * width + x)];
            const std::size_t at = std::size_t(54 + y * stride + x * 3);
            bytes[at] = char(rgb & 0xFF);  // blue, green, red
            bytes[at + 1] = char((rgb >> 8) & 0xFF);
            bytes[at + 2] = char((rgb >> 16) & 0xFF);
        }
    return bytes;
}

inline std::string WhiteBmp() {
    return BmpFile(2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
}
