#pragma once

// The program speaks German throughout, Qt's own texts included: the default locale is
// German (Germany), so date pickers read "01.01.2000", and Qt's German translations
// (from Debian's qt6-translations-l10n) give file dialogs, text-field context menus
// and standard buttons their German words. Call once after the application object
// exists; without the translation files the program still runs, with Qt's English
// texts in those places.

// True when Qt's German translations were found and installed.
bool InstallGermanLanguage();
