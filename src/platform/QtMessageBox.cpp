// Message boxes on QMessageBox.
#include "platform/QtMessageBox.h"

#include <QMessageBox>
#include <QString>

#include "platform/Messages.h"

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::None:
            // Leaves the switch for the final return, which also catches a value outside the
            // enumerators.
            break;
    }
    return QMessageBox::NoIcon;
}

void ShowQtMessageBox(const MessageBoxCall& call) {
    QMessageBox box(QtIcon(call.icon), QString::fromStdString(call.caption),
                    QString::fromStdString(call.text), QMessageBox::Ok);
    // Blocks in a nested event loop until the box closes, so timers and repaints can run before
    // the caller resumes; with OK alone, the result tells nothing.
    box.exec();
}

}  // namespace

void InstallQtMessageBoxes() {
    SetMessageBoxHandler(ShowQtMessageBox);
}
