// Real message boxes for the GUI: the handler of platform/Messages.h on QMessageBox.
//
// The boxes are modal, have no owner window and one OK button. Tests keep their own handler
// (a MessageRecorder) and never install this one.
#pragma once

// Makes ShowMessageBox show a modal QMessageBox.
void InstallQtMessageBoxes();
