// Modal message boxes and the default error report.
//
// The core never shows a window itself: it calls ShowMessageBox, which hands the box to the
// installed handler. The GUI installs one that shows a real modal box; tests install one that
// records the calls; without a handler the box is written to standard error as
// "caption: text", which is what command-line tools want.
#pragma once

#include <functional>
#include <exception>
#include <string>

inline constexpr const char* ApplicationTitle = "Tarvik";

enum class MessageIcon { None, Error, Stop };

struct MessageBoxCall {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};

using MessageBoxHandler = std::function<void(const MessageBoxCall&)>;

// Shows a modal box with one OK button, and returns when the user has closed it.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

// Installs the handler that shows boxes; an empty handler restores the standard-error one.
// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The text of the default error report: the message with a "." appended when its last
// character's code is above that of ".".
std::string ErrorReportText(const std::string& message);

// The default error report for a failure that escaped an operation: a box captioned
// "Tarvik" with the error icon.
void ShowErrorReport(const std::string& message);

// Runs an event handler's work; a failure that escapes it reaches the default error report,
// as the event loop's edge must never let an exception through.
template <typename Work>
void RunReportingErrors(Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        ShowErrorReport(error.what());
    }
}
