// JSON text for the dump: numbers in their shortest round-trip form and strings that stay
// valid JSON whatever bytes a scene file holds.
//
// Does not build a document tree: callers append pieces in order. Numbers that JSON cannot
// hold (infinities, NaN) are written as null.
#pragma once

#include <string>
#include <string_view>

#include "library/NumberText.h"

// ShortestNumber, or null for a value JSON cannot hold.
void AppendJsonNumber(std::string& out, double value);

// A quoted JSON string. Quotes, backslashes and control characters are escaped; bytes that
// are not valid UTF-8 become U+FFFD, one per byte.
void AppendJsonString(std::string& out, std::string_view text);

void AppendJsonBool(std::string& out, bool value);
