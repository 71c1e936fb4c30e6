/*
 * These tests check the return, history and notifications review dialogs against fixed
 * requirements, events and notifications, with no database behind them. Each test first scripts
 * the next modal through TModalSeam::AnswerNextDialog and then calls the form's static Execute.
 * The scripted callback inspects the live dialog and must close it, because init and cleanup
 * require every scripted answer to be used. Data-driven rows carry the local enums as ints, and
 * each test casts them back. One shared check opens every dialog over an owner window and verifies
 * centring, names, clipping, least size and tab order.
 */
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_notifications.h"
#include "f_reviewhistory.h"
#include "f_reviewreturn.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// Selects which dialog RunDialog opens for the shared geometry test.
enum TReviewDialog { rdReturn, rdHistory, rdNotifications };
// How the scripted return dialog is left: the OK button, the Cancel button, or Escape.
enum TReturnAnswer { raOk, raCancel, raEscape };
// Every way the notifications dialog can be closed; notificationChoices pairs each with the choice
// and index it must report.
enum TNotificationGesture {
    ngOpenButton,
    ngDoubleClick,
    ngMarkAllRead,
    ngCloseButton,
    ngEscape,
    ngReturnKey
};

// One fixed time stamp, shown in the grids as day.month.year hour:minute.
const TDateTime FixedStamp = EncodeDateTime(2024, 5, 6, 14, 30, 0);
const QString FixedStampText = u"06.05.2024 14:30"_s;

TRequirement Requirement(int AId, const QString &AExternalId, const QString &ATitle)
{
    TRequirement requirement;
    requirement.Id = AId;
    requirement.ExternalId = AExternalId;
    requirement.Title = ATitle;
    return requirement;
}

// Ids out of step with the list order, so that an order taken from the ids shows.
const QVector<TRequirement> Requirements{Requirement(301, u"A1"_s, u"Zuständigkeiten"_s),
                                         Requirement(102, u"A2"_s, u"Schutz vor Schadprogrammen"_s),
                                         Requirement(203, u"A3"_s, u"Datensicherung"_s)};

// Every event gets Id 9. Actor and time default to the reviewer and the fixed stamp, so rows
// differ only where a test passes otherwise.
TBausteinReviewEvent Event(const QString &AAction, const QString &ANote, const QVector<int> &AReturnedIds,
                           const QString &AActor = u"Erika Prüfer"_s, TDateTime ACreatedAt = FixedStamp)
{
    TBausteinReviewEvent event;
    event.Id = 9;
    event.Action = AAction;
    event.Note = ANote;
    event.ReturnedRequirementIds = AReturnedIds;
    event.ActorName = AActor;
    event.CreatedAt = ACreatedAt;
    return event;
}

// Every notification gets Id 5 and the same title; only kind, project, body, read state and time
// vary.
TNotification Notification(const QString &AKind, const QString &AProject, const QString &ABody, bool AUnread,
                           TDateTime ACreatedAt = FixedStamp)
{
    TNotification notification;
    notification.Id = 5;
    notification.Kind = AKind;
    notification.ProjectName = AProject;
    notification.Title = u"Laufzettel"_s;
    notification.Body = ABody;
    notification.Unread = AUnread;
    notification.CreatedAt = ACreatedAt;
    return notification;
}

// The second entry has time 0, which the grid must show as an empty time cell. The first and third
// are unread. The fourth has a kind the dialog does not translate.
const QVector<TNotification> Notifications{
    Notification(u"review_submitted"_s, u"Rechenzentrum"_s, u"SYS.1.1 wurde zur Prüfung eingereicht."_s,
                 true),
    Notification(u"review_returned"_s, u"Verwaltung"_s, u"APP.1.1 wurde zurückgegeben."_s, false, 0),
    Notification(u"review_accepted"_s, u"Rechenzentrum"_s, u"OPS.1.1.3 wurde abgenommen."_s, true),
    Notification(u"system_notice"_s, u"Verwaltung"_s, u"Wartung am Wochenende."_s, false)};

// Callbacks that need geometry, focus or real key and mouse events show the dialog themselves
// first. If it never appears, qFatal ends the whole run, not just the one test.
void ShowAndWait(QDialog &ADialog)
{
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

QStringList Entries(const QListWidget *AList)
{
    QStringList entries;
    for (int row = 0; row < AList->count(); ++row)
        entries.append(AList->item(row)->text());
    return entries;
}

// Collects the ids of checked rows from Qt::UserRole, in list order rather than the order the ids
// were passed in.
QVector<int> TickedIds(const QListWidget *AList)
{
    QVector<int> ids;
    for (int row = 0; row < AList->count(); ++row) {
        if (AList->item(row)->checkState() == Qt::Checked)
            ids.append(AList->item(row)->data(Qt::UserRole).toInt());
    }
    return ids;
}

// Assumes that every column has a header item; a missing one would be dereferenced as null.
QStringList Headers(const QTableWidget *AGrid)
{
    QStringList headers;
    for (int column = 0; column < AGrid->columnCount(); ++column)
        headers.append(AGrid->horizontalHeaderItem(column)->text());
    return headers;
}

// The texts of one grid row; a cell without an item reads as "<none>".
QStringList RowTexts(const QTableWidget *AGrid, int ARow)
{
    QStringList texts;
    for (int column = 0; column < AGrid->columnCount(); ++column) {
        const QTableWidgetItem *item = AGrid->item(ARow, column);
        texts.append(item ? item->text() : u"<none>"_s);
    }
    return texts;
}

// Opens the chosen dialog over AOwner for the shared geometry test. Return must come back false
// and notifications must report ncClose, since that test rejects each dialog.
void RunDialog(TReviewDialog ADialog, QWidget *AOwner)
{
    switch (ADialog) {
    case rdReturn: {
        QString reason;
        QVector<int> ids;
        // A QVERIFY failure here only returns from this helper; the calling test still records it
        // as failed.
        QVERIFY(!TReviewReturnForm::Execute(AOwner, Requirements, {102}, reason, ids));
        return;
    }
    case rdHistory:
        TReviewHistoryForm::Execute(
            AOwner, {Event(u"submit"_s, QString(), {}), Event(u"return"_s, u"Bitte ergänzen"_s, {301, 203})},
            Requirements);
        return;
    // The notifications case breaks out to the code after the switch, where the index variable
    // lives.
    case rdNotifications: break;
    }
    int index = 0;
    QCOMPARE(TNotificationsForm::Execute(AOwner, Notifications, index), ncClose);
}
} // namespace

class TestReviewDialogs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void returnListsTheRequirementsPreticked();
    void blankReasonWarnsAndKeepsTheTicks();
    void returnDialogGivesItsHeightToTheList();
    void returnAnswers_data();
    void returnAnswers();
    void reasonTexts_data();
    void reasonTexts();
    void historyShowsOneRowPerEvent();
    void historyClosesByKey_data();
    void historyClosesByKey();
    void notificationsShowOneRowPerNotification();
    void notificationChoices_data();
    void notificationChoices();
    void openNeedsASelectedNotification();
    void emptyListsShowAPlaceholder_data();
    void emptyListsShowAPlaceholder();
    void dialogsAreCentredAccessibleAndUnclipped_data();
    void dialogsAreCentredAccessibleAndUnclipped();
};

void TestReviewDialogs::init()
{
    TModalSeam::StartScript();
}

void TestReviewDialogs::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

// Three requirements with ids 301, 102 and 203 are passed, together with preticks 203, 999 and
// 301.
void TestReviewDialogs::returnListsTheRequirementsPreticked()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Zurückgeben"_s);
        QCOMPARE(Find<QLabel>(&ADialog, u"lblHint"_s)->text(),
                 u"Keine Auswahl gibt den ganzen Baustein zurück. Mit Auswahl bleiben die anderen "
                 u"Anforderungen gesperrt."_s);
        QCOMPARE(Find<QLabel>(&ADialog, u"lblReason"_s)->text(), u"Begründung der Rückgabe:"_s);
        QCOMPARE(Find<QPlainTextEdit>(&ADialog, u"memReason"_s)->toPlainText(), QString());
        auto *list = Find<QListWidget>(&ADialog, u"lstRequirements"_s);
        QCOMPARE(Entries(list), (QStringList{u"A1 Zuständigkeiten"_s, u"A2 Schutz vor Schadprogrammen"_s,
                                             u"A3 Datensicherung"_s}));
        // An id the list does not hold (a requirement since dropped) ticks nothing.
        QCOMPARE(TickedIds(list), (QVector<int>{301, 203}));
        ADialog.reject();
    });
    QString reason;
    QVector<int> ids;
    // Execute returns false because the callback rejects the dialog.
    QVERIFY(!TReviewReturnForm::Execute(nullptr, Requirements, {203, 999, 301}, reason, ids));
}

void TestReviewDialogs::blankReasonWarnsAndKeepsTheTicks()
{
    // A QVERIFY inside the callback would only leave the lambda. The outcome is therefore recorded
    // in this flag and checked once Execute returns.
    bool refused = false;
    TModalSeam::AnswerNextDialog([&refused](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *list = Find<QListWidget>(&ADialog, u"lstRequirements"_s);
        // The reviewer ticks A1 from the keyboard; A3 was ticked before.
        list->setFocus();
        list->setCurrentRow(0);
        // Space toggles the check on current row 0 (A1), so 301 joins the pretick 203.
        QTest::keyClick(list, Qt::Key_Space);
        auto *reason = Find<QPlainTextEdit>(&ADialog, u"memReason"_s);
        // A reason of only spaces, a line break and a tab counts as blank.
        reason->setPlainText(u" \r\n\t "_s);
        Click(&ADialog, u"btnOk"_s);
        // On refusal, the only message is the reason warning, the dialog stays open and
        // unaccepted, and the ticks stay as they were.
        refused = MessageTexts() == QStringList{u"Bitte eine Begründung für die Rückgabe eintragen."_s} &&
                  ADialog.isVisible() && ADialog.result() == QDialog::Rejected &&
                  TickedIds(list) == QVector<int>{301, 203};
        reason->setPlainText(u"\n  Nachweise fehlen.\nBitte ergänzen. \n"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    QString reason;
    QVector<int> ids;
    QVERIFY(TReviewReturnForm::Execute(nullptr, Requirements, {203}, reason, ids));
    QVERIFY(refused);
    // The reason is trimmed at both ends, while the inner line break is kept.
    QCOMPARE(reason, u"Nachweise fehlen.\nBitte ergänzen."_s);
    QCOMPARE(ids, (QVector<int>{301, 203}));
}

void TestReviewDialogs::returnDialogGivesItsHeightToTheList()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *list = Find<QListWidget>(&ADialog, u"lstRequirements"_s);
        auto *reason = Find<QPlainTextEdit>(&ADialog, u"memReason"_s);
        // The reason opens at its least height, a few lines; the list takes the rest.
        QCOMPARE(reason->height(), reason->minimumHeight());
        const QSize listSize = list->size();
        const QSize reasonSize = reason->size();
        // The dialog grows by 100 × 150. The list must take both the width and the height, while
        // the reason gains only width. QTRY waits for the layout to apply the change.
        ADialog.resize(ADialog.size() + QSize(100, 150));
        QTRY_COMPARE(list->size(), listSize + QSize(100, 150));
        QCOMPARE(reason->size(), reasonSize + QSize(100, 0));
        ADialog.reject();
    });
    QString reason;
    QVector<int> ids;
    QVERIFY(!TReviewReturnForm::Execute(nullptr, Requirements, {}, reason, ids));
}

void TestReviewDialogs::returnAnswers_data()
{
    QTest::addColumn<QVector<int>>("returnedIds");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QVector<int>>("ids");
    QTest::newRow("untouched-ticks-go-back")
        << QVector<int>{102} << int(raOk) << true << u"Unvollständig"_s << QVector<int>{102};
    QTest::newRow("nothing-ticked-returns-the-baustein")
        << QVector<int>() << int(raOk) << true << u"Unvollständig"_s << QVector<int>();
    QTest::newRow("cancel-button") << QVector<int>{102} << int(raCancel) << false << QString()
                                   << QVector<int>();
    QTest::newRow("escape") << QVector<int>{102} << int(raEscape) << false << QString() << QVector<int>();
}

void TestReviewDialogs::returnAnswers()
{
    QFETCH(QVector<int>, returnedIds);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    QFETCH(QVector<int>, ids);
    // The reason is typed in every row, so the two cancel rows show that a typed reason is
    // dropped.
    TModalSeam::AnswerNextDialog([answer](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *memo = Find<QPlainTextEdit>(&ADialog, u"memReason"_s);
        memo->setPlainText(u"Unvollständig"_s);
        switch (TReturnAnswer(answer)) {
        case raOk: Click(&ADialog, u"btnOk"_s); break;
        case raCancel: Click(&ADialog, u"btnCancel"_s); break;
        case raEscape:
            QTest::keyClick(Find<QListWidget>(&ADialog, u"lstRequirements"_s), Qt::Key_Escape);
            break;
        }
    });
    // Whatever the caller passes in, a cancelled dialog hands back nothing.
    QString givenReason = u"vorher"_s;
    QVector<int> givenIds{7};
    // The output values start as "vorher" and {7}. Accepting overwrites them with the chosen
    // values, and cancelling overwrites them with an empty reason and no ids.
    QCOMPARE(TReviewReturnForm::Execute(nullptr, Requirements, returnedIds, givenReason, givenIds), accepted);
    QCOMPARE(givenReason, reason);
    QCOMPARE(givenIds, ids);
}

// ReasonText puts the note first, then CRLF, then "Teilrückgabe: " followed by the external ids
// joined by ", " in the order given. An id with no requirement shows as its number: {999, 203}
// gives "999, A3".
void TestReviewDialogs::reasonTexts_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QVector<int>>("returnedIds");
    QTest::addColumn<QString>("text");
    QTest::newRow("note-and-two-returns")
        << u"Nacharbeiten"_s << QVector<int>{301, 102} << u"Nacharbeiten\r\nTeilrückgabe: A1, A2"_s;
    QTest::newRow("returns-without-note") << QString() << QVector<int>{301} << u"Teilrückgabe: A1"_s;
    QTest::newRow("unknown-requirement-by-number")
        << QString() << QVector<int>{999, 203} << u"Teilrückgabe: 999, A3"_s;
    QTest::newRow("note-only") << u"Passt so."_s << QVector<int>() << u"Passt so."_s;
    // A note that already lists returns is continued rather than given a second list.
    QTest::newRow("note-listing-returns")
        << u"Siehe Teilrückgabe: A1"_s << QVector<int>{102} << u"Siehe Teilrückgabe: A1, A2"_s;
    QTest::newRow("neither") << QString() << QVector<int>() << QString();
}

void TestReviewDialogs::reasonTexts()
{
    QFETCH(QString, note);
    QFETCH(QVector<int>, returnedIds);
    QFETCH(QString, text);
    QCOMPARE(TReviewHistoryForm::ReasonText(Event(u"return"_s, note, returnedIds), Requirements), text);
}

// Row 1 carries time 0 and returns only 102, so its time cell is empty and its reason names A2.
void TestReviewDialogs::historyShowsOneRowPerEvent()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QCOMPARE(ADialog.windowTitle(), u"Prüfhistorie"_s);
        auto *grid = Find<QTableWidget>(&ADialog, u"sgHistory"_s);
        QCOMPARE(Headers(grid), (QStringList{u"Zeit"_s, u"Aktion"_s, u"Von"_s, u"Begründung"_s}));
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(RowTexts(grid, 0),
                 (QStringList{FixedStampText, u"Eingereicht"_s, u"Max Bearbeiter"_s, u""_s}));
        QCOMPARE(RowTexts(grid, 1), (QStringList{QString(), u"Zurückgegeben"_s, u"Erika Prüfer"_s,
                                                 u"Bitte ergänzen\r\nTeilrückgabe: A2"_s}));
        QCOMPARE(RowTexts(grid, 2), (QStringList{FixedStampText, u"Abgenommen"_s, u"Erika Prüfer"_s, u""_s}));
        // An action this version does not know is shown by its code.
        QCOMPARE(grid->item(3, 1)->text(), u"reopen"_s);
        // The second line of a reason is not cut off.
        QVERIFY(grid->rowHeight(1) > grid->rowHeight(0));
        ADialog.reject();
    });
    TReviewHistoryForm::Execute(nullptr,
                                {Event(u"submit"_s, QString(), {}, u"Max Bearbeiter"_s),
                                 Event(u"return"_s, u"Bitte ergänzen"_s, {102}, u"Erika Prüfer"_s, 0),
                                 Event(u"accept"_s, QString(), {}), Event(u"reopen"_s, QString(), {})},
                                Requirements);
}

void TestReviewDialogs::historyClosesByKey_data()
{
    QTest::addColumn<int>("key");
    // Return closes the history because the Close button is its default.
    QTest::newRow("return-reaches-the-close-button") << int(Qt::Key_Return);
    QTest::newRow("escape") << int(Qt::Key_Escape);
}

void TestReviewDialogs::historyClosesByKey()
{
    QFETCH(int, key);
    bool closed = false;
    TModalSeam::AnswerNextDialog([key, &closed](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *grid = Find<QTableWidget>(&ADialog, u"sgHistory"_s);
        grid->setFocus();
        QVERIFY(Find<QPushButton>(&ADialog, u"btnClose"_s)->isDefault());
        // The key goes to the focused grid, so the grid must not consume it.
        QTest::keyClick(grid, Qt::Key(key));
        closed = !ADialog.isVisible();
    });
    TReviewHistoryForm::Execute(nullptr, {Event(u"submit"_s, QString(), {})}, Requirements);
    QVERIFY(closed);
}

void TestReviewDialogs::notificationsShowOneRowPerNotification()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Mitteilungen"_s);
        auto *grid = Find<QTableWidget>(&ADialog, u"sgNotifications"_s);
        QCOMPARE(Headers(grid), (QStringList{u"Zeit"_s, u"Art"_s, u"Projekt"_s, u"Text"_s}));
        // All four notifications appear as rows, in the order given.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(RowTexts(grid, 0), (QStringList{FixedStampText, u"Zur Prüfung"_s, u"Rechenzentrum"_s,
                                                 u"SYS.1.1 wurde zur Prüfung eingereicht."_s}));
        QCOMPARE(RowTexts(grid, 1), (QStringList{QString(), u"Zurückgegeben"_s, u"Verwaltung"_s,
                                                 u"APP.1.1 wurde zurückgegeben."_s}));
        QCOMPARE(grid->item(2, 1)->text(), u"Abgenommen"_s);
        QCOMPARE(grid->item(3, 1)->text(), u"system_notice"_s);
        // Unread ones stand out, in every column.
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column)
                QCOMPARE(grid->item(row, column)->font().bold(), Notifications.at(row).Unread);
        }
        // Not even in bold is the time stamp cut off.
        QVERIFY(grid->columnWidth(0) >= static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(0));
        QVERIFY(Find<QPushButton>(&ADialog, u"btnOpen"_s)->isEnabled());
        QVERIFY(Find<QPushButton>(&ADialog, u"btnMarkAllRead"_s)->isEnabled());
        ADialog.reject();
    });
    int index = 0;
    QCOMPARE(TNotificationsForm::Execute(nullptr, Notifications, index), ncClose);
}

void TestReviewDialogs::notificationChoices_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("index");
    // Row 2 is selected before the gesture, so Open reports 2. A double-click on row 3 reports 3.
    // Every other gesture reports -1, which overwrites the starting 7.
    QTest::newRow("open-button") << int(ngOpenButton) << int(ncOpen) << 2;
    QTest::newRow("double-click") << int(ngDoubleClick) << int(ncOpen) << 3;
    QTest::newRow("mark-all-read") << int(ngMarkAllRead) << int(ncMarkAllRead) << -1;
    QTest::newRow("close-button") << int(ngCloseButton) << int(ncClose) << -1;
    QTest::newRow("escape") << int(ngEscape) << int(ncClose) << -1;
    QTest::newRow("return-reaches-the-close-button") << int(ngReturnKey) << int(ncClose) << -1;
}

void TestReviewDialogs::notificationChoices()
{
    QFETCH(int, gesture);
    QFETCH(int, choice);
    QFETCH(int, index);
    TModalSeam::AnswerNextDialog([gesture](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *grid = Find<QTableWidget>(&ADialog, u"sgNotifications"_s);
        grid->setFocus();
        grid->selectRow(2);
        // The point is taken inside row 3, not the selected row 2, so a double-click is seen to
        // choose the row it hits.
        const QPoint lastRow = grid->visualItemRect(grid->item(3, 2)).center();
        switch (TNotificationGesture(gesture)) {
        case ngOpenButton: Click(&ADialog, u"btnOpen"_s); break;
        case ngDoubleClick:
            // A single click first makes row 3 current, then the double-click opens it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, lastRow);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, lastRow);
            break;
        case ngMarkAllRead: Click(&ADialog, u"btnMarkAllRead"_s); break;
        case ngCloseButton: Click(&ADialog, u"btnClose"_s); break;
        case ngEscape: QTest::keyClick(grid, Qt::Key_Escape); break;
        case ngReturnKey: QTest::keyClick(grid, Qt::Key_Return); break;
        }
        // Every gesture closes the dialog.
        QVERIFY(!ADialog.isVisible());
    });
    int selected = 7;
    QCOMPARE(int(TNotificationsForm::Execute(nullptr, Notifications, selected)), choice);
    QCOMPARE(selected, index);
}

void TestReviewDialogs::openNeedsASelectedNotification()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *grid = Find<QTableWidget>(&ADialog, u"sgNotifications"_s);
        auto *open = Find<QPushButton>(&ADialog, u"btnOpen"_s);
        // The first notification starts selected, so Öffnen works right away.
        QCOMPARE(grid->selectionModel()->selectedRows().value(0).row(), 0);
        QVERIFY(open->isEnabled());
        grid->clearSelection();
        // Open depends on the selection, while Mark all read stays enabled without one.
        QVERIFY(!open->isEnabled());
        QVERIFY(Find<QPushButton>(&ADialog, u"btnMarkAllRead"_s)->isEnabled());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(1, 0)).center());
        QVERIFY(open->isEnabled());
        Click(&ADialog, u"btnOpen"_s);
    });
    int selected = -1;
    QCOMPARE(TNotificationsForm::Execute(nullptr, Notifications, selected), ncOpen);
    // Clicking row 1 selects it, so Open reports index 1.
    QCOMPARE(selected, 1);
}

void TestReviewDialogs::emptyListsShowAPlaceholder_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("disabledButtons");
    QTest::newRow("history") << int(rdHistory) << u"sgHistory"_s << u"Noch keine Einträge."_s
                             << QStringList();
    // The history has no record buttons to check. Notifications must disable Open and Mark all
    // read when the list is empty.
    QTest::newRow("notifications") << int(rdNotifications) << u"sgNotifications"_s << u"Keine Mitteilungen."_s
                                   << QStringList{u"btnOpen"_s, u"btnMarkAllRead"_s};
}

void TestReviewDialogs::emptyListsShowAPlaceholder()
{
    QFETCH(int, dialog);
    QFETCH(QString, grid);
    QFETCH(QString, text);
    QFETCH(QStringList, disabledButtons);
    // Capturing by reference works here because the callback runs inside Execute, while the
    // fetched values are still alive.
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *table = Find<QTableWidget>(&ADialog, grid);
        QCOMPARE(table->rowCount(), 1);
        // The placeholder is one row with its text in column 0 and no items in the other cells.
        QCOMPARE(RowTexts(table, 0), (QStringList{text, u"<none>"_s, u"<none>"_s, u"<none>"_s}));
        // The text is no record: it cannot be selected, and double-clicking it does nothing.
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsSelectable));
        const QPoint placeholder = table->visualItemRect(table->item(0, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, placeholder);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, placeholder);
        // Clicking and double-clicking the placeholder must neither choose nor close anything.
        QVERIFY(ADialog.isVisible());
        for (const QString &button : disabledButtons)
            QVERIFY2(!Find<QPushButton>(&ADialog, button)->isEnabled(), qPrintable(button));
        Click(&ADialog, u"btnClose"_s);
    });
    if (dialog == rdHistory) {
        TReviewHistoryForm::Execute(nullptr, {}, Requirements);
        return;
    }
    int selected = 0;
    QCOMPARE(TNotificationsForm::Execute(nullptr, {}, selected), ncClose);
    // An empty list reports -1 even though the caller passed 0.
    QCOMPARE(selected, -1);
}

void TestReviewDialogs::dialogsAreCentredAccessibleAndUnclipped_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QSize>("leastSize");
    QTest::addColumn<QStringList>("readingOrder");
    // Each row gives a least size and the tab order its named controls must follow.
    QTest::newRow("return") << int(rdReturn) << QSize(480, 420)
                            << QStringList{u"lstRequirements"_s, u"memReason"_s, u"btnOk"_s, u"btnCancel"_s};
    QTest::newRow("history") << int(rdHistory) << QSize(720, 360)
                             << QStringList{u"sgHistory"_s, u"btnClose"_s};
    QTest::newRow("notifications") << int(rdNotifications) << QSize(780, 380)
                                   << QStringList{u"sgNotifications"_s, u"btnOpen"_s, u"btnMarkAllRead"_s,
                                                  u"btnClose"_s};
}

void TestReviewDialogs::dialogsAreCentredAccessibleAndUnclipped()
{
    QFETCH(int, dialog);
    QFETCH(QSize, leastSize);
    QFETCH(QStringList, readingOrder);
    // Above the screen's centre (the offscreen screen is 800 x 600), yet with room for the
    // tallest dialog, so that only centring on the owner puts the dialog where expected.
    QWidget mainWindow;
    // The owner's centre is at (400, 260), 40 pixels above the screen's centre (400, 300), so
    // centring on the screen would fail the check.
    mainWindow.setGeometry(100, 60, 600, 400);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        ShowAndWait(ADialog);
        const QPoint offset = ADialog.frameGeometry().center() - mainWindow.frameGeometry().center();
        // Allows up to 4 pixels of combined x and y offset for rounding.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(u"off by %1, %2"_s.arg(offset.x()).arg(offset.y())));
        // The dialog must have no controls without an accessible name and none cut off.
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        QVERIFY(ADialog.width() >= leastSize.width() && ADialog.height() >= leastSize.height());
        // TabOrder is given the expected names and must return them in that same order.
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        ADialog.reject();
    });
    // RunDialog passes the main window as owner, and the scripted check above runs while the
    // dialog is open.
    RunDialog(TReviewDialog(dialog), &mainWindow);
}

QTEST_MAIN(TestReviewDialogs)
#include "tst_reviewdialogs.moc"
