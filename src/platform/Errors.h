// The program's one exception type.
//
// A failure that ends an operation (a malformed number in a scene file, a failed write of
// Setup.ini, the pixel-format assertion) is thrown as an AppError carrying the message the
// user sees, and caught once at the event loop's edge by the default error report
// (ShowErrorReport). Problems the program expects and reports where they occur are values,
// not exceptions.
#pragma once

#include <stdexcept>
#include <string>

class AppError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
