#pragma once

// Answers for the project dialogs of the main window in server mode, where the server
// keeps every earlier test's projects and a project is found by its id.

#include "ModalSeam.h"
#include "WidgetLookup.h"

#include <QDialog>
#include <QListWidget>

// Chooses the entry of the project with that id, which must end with AEntryEnd.
inline void AnswerOpenDialogWith(int AProjectId, const QString &AEntryEnd = QString())
{
    TModalSeam::AnswerNextDialog([AProjectId, AEntryEnd](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, u"lstProjects"_s);
        const QString mark = u"[#%1]"_s.arg(AProjectId);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().contains(mark))
                list->setCurrentRow(row);
        }
        QVERIFY2(list->currentRow() >= 0, qPrintable(mark));
        QVERIFY2(list->currentItem()->text().endsWith(AEntryEnd), qPrintable(list->currentItem()->text()));
        Click(&ADialog, u"btnOk"_s);
    });
}
