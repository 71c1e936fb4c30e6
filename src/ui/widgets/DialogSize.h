#pragma once

// Dialogs are laid out by Qt layouts. The client sizes of the system's description are
// the least sizes; a larger font or a long text makes the dialog bigger instead of
// clipping it.

#include <QSize>

class QDialog;

// Call once the texts are set: the dialog gets at least ALeastClientSize and at least
// what its layout needs, including the height of word-wrapped labels.
void FitDialogToContents(QDialog &ADialog, const QSize &ALeastClientSize);
