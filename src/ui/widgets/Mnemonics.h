#pragma once

// Keyboard access for menus: every item of a menu gets a mnemonic (Alt/letter) of its
// own, taken from the start of a word where possible, so the whole menu works without
// a mouse. Captions stay as written; only the underline marker is added.

#include <QString>

class QAction;
class QMenu;

// Gives every item of AMenu a free mnemonic; call again after a caption changes.
void AssignMnemonics(QMenu *AMenu);
// An action's caption as shown, without the mnemonic marker.
QString VisibleCaption(const QAction *AAction);
