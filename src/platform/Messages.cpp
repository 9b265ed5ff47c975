// Message-box dispatch and the default error report.
#include "platform/Messages.h"

#include <iostream>
#include <utility>

namespace {

// The one installed handler; empty means "write to standard error".
MessageBoxHandler& InstalledHandler() {
    static MessageBoxHandler handler;
    return handler;
}

void WriteToStandardError(const MessageBoxCall& call) {
    std::cerr << call.caption << ": " << call.text << '\n' << std::flush;
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    const MessageBoxCall call{text, caption, icon};
    // Copied, so that a handler may replace itself while it runs.
    const MessageBoxHandler handler = InstalledHandler();
    if (handler) {
        handler(call);
    } else {
        WriteToStandardError(call);
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(InstalledHandler(), std::move(handler));
}

std::string ErrorReportText(const std::string& message) {
    // Byte codes compare unsigned, so a message ending in a UTF-8 letter gets its "." too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void ShowErrorReport(const std::string& message) {
    ShowMessageBox(ErrorReportText(message), ApplicationTitle, MessageIcon::Error);
}
