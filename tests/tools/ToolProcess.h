// tarvik-scene started as a separate program under the test's X display, for the tests that
// drive its windows; killed when the test ends without having ended it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "e2e/XWindows.h"

class ToolProcess {
  public:
    ~ToolProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }

    // The exit status once the program has ended; -1 when it did not end.
    int Finish() {
        if (!process_.waitForFinished(OutcomeDeadlineMs)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // All the program has written so far.
    QString Out() { return out_ += QString::fromUtf8(process_.readAllStandardOutput()); }
    QString Err() { return err_ += QString::fromUtf8(process_.readAllStandardError()); }

  protected:
    // Starts tarvik-scene with these words; false when it could not start.
    bool Launch(const std::vector<std::string>& words) {
        QStringList arguments;
        for (const auto& word : words) arguments << QString::fromStdString(word);
        process_.start(TARVIK_BINARY_DIR "/tarvik-scene", arguments);
        return process_.waitForStarted();
    }

  private:
    QProcess process_;
    QString out_, err_;
};
