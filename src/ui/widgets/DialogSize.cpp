#include "DialogSize.h"

#include <QDialog>
#include <QLayout>

void FitDialogToContents(QDialog &ADialog, const QSize &ALeastClientSize)
{
    ADialog.setMinimumSize(ADialog.layout()->totalMinimumSize().expandedTo(ALeastClientSize));
    // adjustSize asks word-wrapped labels for their height at the dialog's width.
    ADialog.adjustSize();
}
