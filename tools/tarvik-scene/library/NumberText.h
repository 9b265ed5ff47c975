// Numbers as the tools write them: the shortest text that reads back to the same value, with
// "." as the decimal point whatever the locale.
#pragma once

#include <string>

// The shortest decimal text that reads back to the same double ("0.9", "1", "1e+21").
// Infinities and NaN give "inf", "-inf" and "nan".
std::string ShortestNumber(double value);
