#pragma once

// Settings Qt WebEngine reads once, when it starts. Every program that may export a
// PDF calls this in main() before it creates its QGuiApplication or QApplication.
//
// The engine only prints, so it renders in software: that works offscreen and on
// machines without a usable GPU. Chromium refuses to run its sandbox as root, so the
// sandbox is switched off for a process running as root, and only then.
void PrepareWebEngineForProcess();

// Chromium writes its diagnostics straight to standard error, from this process and from
// its helper processes, and Qt WebEngine logs under the qt.webengine categories; a
// command-line program shows only its own messages. Call before the application object.
// Rules in QT_LOGGING_RULES still win, so a developer can switch the categories on again.
void SilenceWebEngineLogging();
