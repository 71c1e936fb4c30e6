#pragma once

// A command gate for panels tested without the main window: it runs each command at once,
// keeps the status messages in order and counts the commands.

#include "CommandGate.h"

#include <QStringList>

class TRecordingGate : public TCommandGate
{
  public:
    void RunCommand(const std::function<void()> &ACommand) override
    {
        ++Commands;
        ACommand();
    }
    void RunFieldEvent(const std::function<void()> &AEvent) override { RunCommand(AEvent); }
    void ShowStatus(const QString &AText) override { Messages << AText; }
    void ShowTransientStatus(const QString &AText, int) override { Messages << AText; }
    QString SettledStatus() override { return Messages.value(Messages.size() - 1); }

    int Commands = 0;
    QStringList Messages;
};
