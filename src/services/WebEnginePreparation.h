#pragma once

// Settings Qt WebEngine reads once, when it starts. Every program that may export a
// PDF calls this in main() before it creates its QGuiApplication or QApplication.
//
// The engine only prints, so it renders in software: that works offscreen and on
// machines without a usable GPU. Chromium refuses to run its sandbox as root, so the
// sandbox is switched off for a process running as root, and only then.
//
// The programs show only their own messages. Chromium writes its diagnostics straight
// to standard error, from this process and from its helper processes, and Qt WebEngine
// logs its start-up under the qt.webengine categories: both are switched off. Rules in
// QT_LOGGING_RULES still win, so a developer can switch the categories on again.
void PrepareWebEngineForProcess();
