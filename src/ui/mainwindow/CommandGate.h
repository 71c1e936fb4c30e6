#pragma once

// The main window's one-command-at-a-time gate, through which its panels run what the user
// asks of them: the typed detail input is stored first, the busy pointer shows while the
// command waits, and a failed local query is shown instead of ending the program. Messages
// of a command go to the window's status bar.

#include <QString>

#include <functional>

class TCommandGate
{
  public:
    virtual ~TCommandGate() = default;

    virtual void RunCommand(const std::function<void()> &ACommand) = 0;
    // The same for a detail field's own event, which stores what it changed itself.
    virtual void RunFieldEvent(const std::function<void()> &AEvent) = 0;
    // Shows AText in the message panel until the next message.
    virtual void ShowStatus(const QString &AText) = 0;
    // Shows AText in the message panel for ADurationMs, then the text before it returns.
    virtual void ShowTransientStatus(const QString &AText, int ADurationMs) = 0;
    // Ends a transient message at once and returns the text that stands then.
    virtual QString SettledStatus() = 0;
};
