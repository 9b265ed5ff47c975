// Numbers as the tools write them.
#include "library/NumberText.h"

#include <charconv>

std::string ShortestNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
