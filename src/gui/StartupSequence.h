#pragma once

// The program's start-up: the login (silent when a stored server session is still
// valid), the application context in the chosen mode, a catalog, then the main window
// and the message loop. It owns the context for the whole run; the main window never
// frees it. Every line break of its messages is CR LF.

#include <memory>

class TAppContext;

class TStartupSequence
{
  public:
    TStartupSequence() = delete;

    // Login, context and catalog. Null when the program is to end: the login was
    // cancelled (no message) or the context could not be initialised (one error box).
    [[nodiscard]] static std::unique_ptr<TAppContext> PrepareContext();
    // The whole run up to the end of the message loop; the program's exit code.
    static int Run();
};
