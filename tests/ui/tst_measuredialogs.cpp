/*
 * Checks the measure dialog in its create, edit and view runs, and the multiline text editor
 * dialog, each opened through its static Execute function. Before each call a test queues a script
 * with the modal seam; the seam runs it against the dialog, where it reads fields, types, clicks
 * and closes, and afterwards the test compares the returned flag and the record or text the call
 * handed back. init pins the clock to noon and starts the script; cleanup fails a test whose
 * queued answer went unused, then resets the clock.
 */
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_measure.h"
#include "f_texteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Selects which Execute function RunMeasureForm calls; data rows carry it as an int.
enum TMeasureRun { mrCreate, mrEdit, mrView };

// Used both as the stored due date and as the expected date in the rows that keep it.
const TDateTime FixedDueDate = EncodeDate(2031, 3, 15);

// A stored measure: every field set, so that a field the dialog drops or overwrites shows.
TMeasure StoredMeasure(TDateTime ADueDate = FixedDueDate, TMeasureStatus AStatus = msInProgress)
{
    TMeasure measure;
    measure.Id = 11;
    measure.ProjectId = 3;
    measure.TargetObjectId = 4;
    measure.RequirementDbId = 77;
    measure.Title = u"Patches einspielen"_s;
    measure.Description = u"Monatlich\nnach Freigabe"_s;
    measure.Responsible = u"IT-Betrieb"_s;
    measure.DueDate = ADueDate;
    measure.Status = AStatus;
    measure.Version = 5;
    return measure;
}

// mrView leaves the switch and reaches the view call after it.
bool RunMeasureForm(TMeasureRun ARun, TMeasure &AMeasure)
{
    switch (ARun) {
    case mrCreate: return TMeasureForm::ExecuteCreate(AMeasure);
    case mrEdit: return TMeasureForm::ExecuteEdit(AMeasure);
    case mrView: break;
    }
    return TMeasureForm::ExecuteView(AMeasure);
}

// For scripts whose checks need a shown window: key events, visibility, focus and geometry. A
// dialog that is never exposed aborts the whole run.
void ShowAndWait(QDialog &ADialog)
{
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

// The combo's texts in list order, so one comparison checks both the entries and their order.
QStringList Entries(const QComboBox *AList)
{
    QStringList entries;
    for (int index = 0; index < AList->count(); ++index)
        entries.append(AList->itemText(index));
    return entries;
}

// Read through TClock, so it follows the offset set in init.
QDate TodayDate()
{
    return TClock::CurrentDate();
}

// Compares field by field so a failure names the field; a failed QCOMPARE returns only from this
// helper, and the calling test runs on to its end.
void ExpectSameRecord(const TMeasure &AActual, const TMeasure &AExpected)
{
    QCOMPARE(AActual.Id, AExpected.Id);
    QCOMPARE(AActual.ProjectId, AExpected.ProjectId);
    QCOMPARE(AActual.TargetObjectId, AExpected.TargetObjectId);
    QCOMPARE(AActual.RequirementDbId, AExpected.RequirementDbId);
    QCOMPARE(AActual.Title, AExpected.Title);
    QCOMPARE(AActual.Description, AExpected.Description);
    QCOMPARE(AActual.Responsible, AExpected.Responsible);
    QCOMPARE(AActual.DueDate, AExpected.DueDate);
    QCOMPARE(AActual.Status, AExpected.Status);
    QCOMPARE(AActual.Version, AExpected.Version);
}
} // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class TestMeasureDialogs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void measureFormShowsTheRecord_data();
    void measureFormShowsTheRecord();
    void dueDateBoxDecidesTheStoredDate_data();
    void dueDateBoxDecidesTheStoredDate();
    void createKeepsTheCallersKeys();
    void blankTitleWarnsAndKeepsTheDialogOpen();
    void okReturnsTheTrimmedRecord();
    void viewOffersOnlyClose_data();
    void viewOffersOnlyClose();
    void measureFormKeys_data();
    void measureFormKeys();
    void measureFormIsAccessibleAndUnclipped_data();
    void measureFormIsAccessibleAndUnclipped();
    void editorReturnsTheTextOnlyWhenConfirmed_data();
    void editorReturnsTheTextOnlyWhenConfirmed();
    void enterInTheEditorInsertsALineBreak_data();
    void enterInTheEditorInsertsALineBreak();
    void readOnlyEditorOffersOnlyClose();
    void editorIsCentredOnItsParentAndGrowsWithIt();
    void editorIsAccessibleAndUnclipped_data();
    void editorIsAccessibleAndUnclipped();
};

void TestMeasureDialogs::init()
{
    // Noon of the current day, so that "today" cannot change between the dialog and the check.
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is the distance from now to noon today, for example +3 h at 09:00 or -2 h at
    // 14:00, so the dialog and the check read the same day.
    TClock::SetOffsetForTesting(now.msecsTo(QDateTime(now.date(), QTime(12, 0))));
    TModalSeam::StartScript();
}

void TestMeasureDialogs::cleanup()
{
    // Every queued answer must have run; then the script stops and the clock offset goes back to 0
    // for the next test.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
    TClock::SetOffsetForTesting(0);
}

void TestMeasureDialogs::measureFormShowsTheRecord_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<TMeasure>("measure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("pickerEnabled");
    QTest::addColumn<QDate>("pickerDate");
    QTest::addColumn<QString>("status");
    // A new measure starts empty and open whatever the caller's record holds.
    QTest::newRow("create-starts-empty")
        << int(mrCreate) << StoredMeasure(FixedDueDate, msDone) << u"Maßnahme hinzufügen"_s << QString()
        << false << false << TodayDate() << u"Offen"_s;
    // A due date of 0 means none: the box is unticked and the disabled picker shows today.
    QTest::newRow("edit-without-due-date")
        << int(mrEdit) << StoredMeasure(0) << u"Maßnahme bearbeiten"_s << u"Patches einspielen"_s << false
        << false << TodayDate() << u"In Bearbeitung"_s;
    // Stored date and status are shown as they are; the picker is enabled because the box is
    // ticked.
    QTest::newRow("edit-with-due-date")
        << int(mrEdit) << StoredMeasure(FixedDueDate, msDone) << u"Maßnahme bearbeiten"_s
        << u"Patches einspielen"_s << true << true << QDate(2031, 3, 15) << u"Erledigt"_s;
    // The view run ticks the box for a stored date but keeps the picker disabled.
    QTest::newRow("view-with-due-date")
        << int(mrView) << StoredMeasure() << u"Maßnahme anzeigen"_s << u"Patches einspielen"_s << true
        << false << QDate(2031, 3, 15) << u"In Bearbeitung"_s;
}

void TestMeasureDialogs::measureFormShowsTheRecord()
{
    QFETCH(int, run);
    QFETCH(TMeasure, measure);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(bool, ticked);
    QFETCH(bool, pickerEnabled);
    QFETCH(QDate, pickerDate);
    QFETCH(QString, status);
    // Description and responsible person are filled only when a record is shown; a new measure
    // starts with them empty.
    const bool shown = run != mrCreate;
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), caption);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtTitle"_s)->text(), title);
        QCOMPARE(Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)->toPlainText(),
                 shown ? measure.Description : QString());
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtResponsible"_s)->text(),
                 shown ? measure.Responsible : QString());
        QCOMPARE(Find<QCheckBox>(&ADialog, u"chkHasDueDate"_s)->isChecked(), ticked);
        auto *picker = Find<QDateEdit>(&ADialog, u"dtpDueDate"_s);
        QCOMPARE(picker->isEnabled(), pickerEnabled);
        QCOMPARE(picker->date(), pickerDate);
        auto *statusList = Find<QComboBox>(&ADialog, u"cboStatus"_s);
        QCOMPARE(Entries(statusList), (QStringList{u"Offen"_s, u"In Bearbeitung"_s, u"Erledigt"_s}));
        QCOMPARE(statusList->currentText(), status);
        // Rejecting makes Execute return false, and the record must come back unchanged, in the
        // create run too.
        ADialog.reject();
    });
    const TMeasure original = measure;
    QVERIFY(!RunMeasureForm(TMeasureRun(run), measure));
    ExpectSameRecord(measure, original);
}

void TestMeasureDialogs::dueDateBoxDecidesTheStoredDate_data()
{
    QTest::addColumn<TDateTime>("stored");
    QTest::addColumn<bool>("clickBox");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<bool>("pickerEnabled");
    QTest::addColumn<TDateTime>("dueDate");
    // With no stored date, ticking the box stores today without touching the picker.
    QTest::newRow("ticking-stores-today") << TDateTime(0) << true << QDate() << true << Today();
    // With no stored date, ticking the box and then picking a date stores the picked date.
    QTest::newRow("ticking-and-picking")
        << TDateTime(0) << true << QDate(2030, 1, 2) << true << EncodeDate(2030, 1, 2);
    // Unticking a stored date stores 0, meaning none.
    QTest::newRow("unticking-stores-none") << FixedDueDate << true << QDate() << false << TDateTime(0);
    QTest::newRow("untouched-keeps-the-date") << FixedDueDate << false << QDate() << true << FixedDueDate;
    // Due dates are whole days; a stored time of day does not survive the picker.
    QTest::newRow("time-of-day-dropped")
        << EncodeDateTime(2031, 3, 15, 18, 30, 0) << false << QDate() << true << FixedDueDate;
}

void TestMeasureDialogs::dueDateBoxDecidesTheStoredDate()
{
    QFETCH(TDateTime, stored);
    QFETCH(bool, clickBox);
    QFETCH(QDate, picked);
    QFETCH(bool, pickerEnabled);
    QFETCH(TDateTime, dueDate);
    // The box is clicked before the picker is checked, so pickerEnabled is the state after the
    // click.
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        if (clickBox)
            Click(&ADialog, u"chkHasDueDate"_s);
        auto *picker = Find<QDateEdit>(&ADialog, u"dtpDueDate"_s);
        QCOMPARE(picker->isEnabled(), pickerEnabled);
        // An invalid QDate in the row leaves the picker as it is.
        if (picked.isValid())
            picker->setDate(picked);
        Click(&ADialog, u"btnOk"_s);
    });
    TMeasure measure = StoredMeasure(stored);
    QVERIFY(TMeasureForm::ExecuteEdit(measure));
    // Every other field must come back as stored, so the due date is the only difference.
    TMeasure expected = StoredMeasure(dueDate);
    ExpectSameRecord(measure, expected);
}

void TestMeasureDialogs::createKeepsTheCallersKeys()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"Backup prüfen"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // The caller prepares project, target and requirement; the dialog fills in the rest.
    TMeasure measure;
    measure.ProjectId = 3;
    measure.TargetObjectId = 4;
    measure.RequirementDbId = 77;
    // Id, Version and every text field but the title must stay as in the default-constructed
    // record.
    TMeasure expected = measure;
    expected.Title = u"Backup prüfen"_s;
    QVERIFY(TMeasureForm::ExecuteCreate(measure));
    ExpectSameRecord(measure, expected);
}

void TestMeasureDialogs::blankTitleWarnsAndKeepsTheDialogOpen()
{
    // The script returns void, so its verdict is carried out in this flag and checked after
    // Execute returns.
    bool refused = false;
    TModalSeam::AnswerNextDialog([&refused](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *title = Find<QLineEdit>(&ADialog, u"edtTitle"_s);
        // Spaces and a tab count as blank.
        title->setText(u" \t "_s);
        Click(&ADialog, u"btnOk"_s);
        // TakeMessages empties the recorded messages, leaving none behind for later checks.
        const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
        // The first OK is refused: the dialog stays visible with no accepted result and exactly
        // one warning.
        refused = ADialog.isVisible() && ADialog.result() == QDialog::Rejected && messages.size() == 1 &&
                  messages[0].Kind == mkWarning && messages[0].Text == u"Bitte einen Titel eingeben."_s;
        title->setText(u"Backup prüfen"_s);
        // The second OK, now with a real title, accepts and closes.
        Click(&ADialog, u"btnOk"_s);
    });
    TMeasure measure = StoredMeasure();
    QVERIFY(TMeasureForm::ExecuteEdit(measure));
    QVERIFY(refused);
    QCOMPARE(measure.Title, u"Backup prüfen"_s);
}

void TestMeasureDialogs::okReturnsTheTrimmedRecord()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"  Backup prüfen\t "_s);
        // Trimmed at both ends only: the leading line break and blank and the trailing blank and
        // line break go, the inner line break stays.
        Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)
            ->setPlainText(u"\r\n Wöchentlich\nzweite Zeile \n"_s);
        Find<QLineEdit>(&ADialog, u"edtResponsible"_s)->setText(u"  Rechenzentrum  "_s);
        // Index 2 is the third entry, "Erledigt", stored as msDone.
        Find<QComboBox>(&ADialog, u"cboStatus"_s)->setCurrentIndex(2);
        Click(&ADialog, u"btnOk"_s);
    });
    TMeasure measure = StoredMeasure();
    QVERIFY(TMeasureForm::ExecuteEdit(measure));
    TMeasure expected = StoredMeasure();
    expected.Title = u"Backup prüfen"_s;
    expected.Description = u"Wöchentlich\nzweite Zeile"_s;
    expected.Responsible = u"Rechenzentrum"_s;
    expected.Status = msDone;
    ExpectSameRecord(measure, expected);
}

void TestMeasureDialogs::viewOffersOnlyClose_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close-button") << false;
    QTest::newRow("escape") << true;
}

void TestMeasureDialogs::viewOffersOnlyClose()
{
    QFETCH(bool, escape);
    TModalSeam::AnswerNextDialog([escape](QDialog &ADialog) {
        ShowAndWait(ADialog);
        // In the view run, the OK button reads as the close button and the cancel button is
        // hidden.
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOk"_s)->text(), u"Schließen"_s);
        QVERIFY(!Find<QPushButton>(&ADialog, u"btnCancel"_s)->isVisible());
        for (const QString &name : {u"edtTitle"_s, u"edtResponsible"_s})
            QVERIFY2(Find<QLineEdit>(&ADialog, name)->isReadOnly(), qPrintable(name));
        QVERIFY(Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)->isReadOnly());
        for (const QString &name : {u"chkHasDueDate"_s, u"dtpDueDate"_s, u"cboStatus"_s})
            QVERIFY2(!Find<QWidget>(&ADialog, name)->isEnabled(), qPrintable(name));
        auto *title = Find<QLineEdit>(&ADialog, u"edtTitle"_s);
        // Typing into the read-only title leaves the text unchanged.
        QTest::keyClicks(title, u"x"_s);
        QCOMPARE(title->text(), u"Patches einspielen"_s);
        if (escape)
            QTest::keyClick(title, Qt::Key_Escape);
        else
            Click(&ADialog, u"btnOk"_s);
    });
    // Closing with the button returns true, Escape returns false.
    QCOMPARE(TMeasureForm::ExecuteView(StoredMeasure()), !escape);
}

void TestMeasureDialogs::measureFormKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("return-in-title-confirms") << int(Qt::Key_Return) << true;
    QTest::newRow("escape-cancels") << int(Qt::Key_Escape) << false;
}

void TestMeasureDialogs::measureFormKeys()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    TModalSeam::AnswerNextDialog([key](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *title = Find<QLineEdit>(&ADialog, u"edtTitle"_s);
        QTest::keyClicks(title, u"Backup"_s);
        // Return in the title accepts the dialog; Escape rejects it.
        QTest::keyClick(title, Qt::Key(key));
    });
    TMeasure measure;
    QCOMPARE(TMeasureForm::ExecuteCreate(measure), accepted);
    // On Escape the record stays untouched, so the default record's title stays empty.
    QCOMPARE(measure.Title, accepted ? u"Backup"_s : QString());
}

void TestMeasureDialogs::measureFormIsAccessibleAndUnclipped_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<QStringList>("readingOrder");
    QTest::newRow("edit") << int(mrEdit)
                          << QStringList{u"edtTitle"_s,      u"memDescription"_s, u"edtResponsible"_s,
                                         u"chkHasDueDate"_s, u"dtpDueDate"_s,     u"cboStatus"_s,
                                         u"btnOk"_s,         u"btnCancel"_s};
    QTest::newRow("view") << int(mrView)
                          << QStringList{u"edtTitle"_s, u"memDescription"_s, u"edtResponsible"_s, u"btnOk"_s};
}

void TestMeasureDialogs::measureFormIsAccessibleAndUnclipped()
{
    QFETCH(int, run);
    QFETCH(QStringList, readingOrder);
    TModalSeam::AnswerNextDialog([&readingOrder](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        // Lower bounds on the dialog's size.
        QVERIFY(ADialog.width() >= 420 && ADialog.height() >= 380);
        // The view run reaches only the three read-only fields and the close button.
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        QCOMPARE(Find<QDateEdit>(&ADialog, u"dtpDueDate"_s)->accessibleName(), u"Frist"_s);
        ADialog.reject();
    });
    TMeasure measure = StoredMeasure();
    // A long title, so that a title field too narrow for it would show as clipped.
    measure.Title = u"Verschlüsselung der Datensicherungen auf allen Bandlaufwerken einrichten"_s;
    QVERIFY(!RunMeasureForm(TMeasureRun(run), measure));
}

void TestMeasureDialogs::editorReturnsTheTextOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("result");
    // The confirmed text keeps its empty line and trailing blank.
    QTest::newRow("confirm") << u"btnOk"_s << true << u"Neu\n\nmit Leerzeile "_s;
    // Cancel hands back the text the caller passed in.
    QTest::newRow("cancel") << u"btnCancel"_s << false << u"Alt"_s;
}

void TestMeasureDialogs::editorReturnsTheTextOnlyWhenConfirmed()
{
    QFETCH(QString, button);
    QFETCH(bool, confirmed);
    QFETCH(QString, result);
    TModalSeam::AnswerNextDialog([&button](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Umsetzung"_s);
        auto *editor = Find<QPlainTextEdit>(&ADialog, u"reText"_s);
        QCOMPARE(editor->accessibleName(), u"Umsetzung"_s);
        QCOMPARE(editor->toPlainText(), u"Alt"_s);
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOk"_s)->text(), u"Übernehmen"_s);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnCancel"_s)->text(), u"Abbrechen"_s);
        // Taken as written: the editor does not trim.
        editor->setPlainText(u"Neu\n\nmit Leerzeile "_s);
        Click(&ADialog, button);
    });
    QString text = u"Alt"_s;
    // The second argument becomes the window title; false as the last argument gives the editable
    // dialog.
    QCOMPARE(TTextEditorForm::Execute(nullptr, u"Umsetzung"_s, text, false), confirmed);
    QCOMPARE(text, result);
}

void TestMeasureDialogs::enterInTheEditorInsertsALineBreak_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad-enter") << int(Qt::Key_Enter);
}

void TestMeasureDialogs::enterInTheEditorInsertsALineBreak()
{
    QFETCH(int, key);
    bool stayedOpen = false;
    TModalSeam::AnswerNextDialog([key, &stayedOpen](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *editor = Find<QPlainTextEdit>(&ADialog, u"reText"_s);
        editor->setFocus();
        // The cursor goes to the end so the line break follows "Zeile 1".
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key(key));
        QTest::keyClicks(editor, u"Zeile 2"_s);
        // Return or keypad Enter must not reach the default button: the dialog is still open with
        // no result.
        stayedOpen = ADialog.isVisible() && ADialog.result() == QDialog::Rejected;
        Click(&ADialog, u"btnOk"_s);
    });
    QString text = u"Zeile 1"_s;
    QVERIFY(TTextEditorForm::Execute(nullptr, u"Abweichungstext"_s, text, false));
    QVERIFY(stayedOpen);
    QCOMPARE(text, u"Zeile 1\nZeile 2"_s);
}

void TestMeasureDialogs::readOnlyEditorOffersOnlyClose()
{
    bool stayedOpen = false;
    TModalSeam::AnswerNextDialog([&stayedOpen](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QVERIFY(!Find<QPushButton>(&ADialog, u"btnOk"_s)->isVisible());
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnCancel"_s)->text(), u"Schließen"_s);
        auto *editor = Find<QPlainTextEdit>(&ADialog, u"reText"_s);
        QVERIFY(editor->isReadOnly());
        editor->setFocus();
        // Neither typing nor Enter changes the text, and the hidden default button stays out of reach.
        QTest::keyClicks(editor, u"x"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), u"Festgelegt"_s);
        stayedOpen = ADialog.isVisible();
        Click(&ADialog, u"btnCancel"_s);
    });
    QString text = u"Festgelegt"_s;
    // Closing in read-only mode returns false and leaves the text as it was passed in.
    QVERIFY(!TTextEditorForm::Execute(nullptr, u"Abweichungstext"_s, text, true));
    QVERIFY(stayedOpen);
    QCOMPARE(text, u"Festgelegt"_s);
}

void TestMeasureDialogs::editorIsCentredOnItsParentAndGrowsWithIt()
{
    // Off the screen's centre (the offscreen screen is 800 x 600), yet with room around the
    // dialog, so that only centring on the parent puts the dialog where it is expected.
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 680, 480);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TModalSeam::AnswerNextDialog([&mainWindow](QDialog &ADialog) {
        ShowAndWait(ADialog);
        // The two frame centres may differ by at most 4 pixels in x plus y.
        const QPoint offset = ADialog.frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(u"off by %1, %2"_s.arg(offset.x()).arg(offset.y())));
        auto *editor = Find<QPlainTextEdit>(&ADialog, u"reText"_s);
        const QSize before = editor->size();
        // The editor must grow by exactly as much as the dialog did, once the layout has caught
        // up, hence QTRY.
        ADialog.resize(ADialog.size() + QSize(200, 150));
        QTRY_COMPARE(editor->size(), before + QSize(200, 150));
        ADialog.reject();
    });
    QString text;
    QVERIFY(!TTextEditorForm::Execute(&mainWindow, u"Umsetzung"_s, text, false));
}

void TestMeasureDialogs::editorIsAccessibleAndUnclipped_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("readingOrder");
    QTest::newRow("editable") << false << QStringList{u"reText"_s, u"btnOk"_s, u"btnCancel"_s};
    QTest::newRow("read-only") << true << QStringList{u"reText"_s, u"btnCancel"_s};
}

void TestMeasureDialogs::editorIsAccessibleAndUnclipped()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, readingOrder);
    TModalSeam::AnswerNextDialog([&readingOrder](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        QVERIFY(ADialog.width() >= 640 && ADialog.height() >= 420);
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        ADialog.reject();
    });
    // Repeated 20 times so the text needs wrapping inside the dialog.
    QString text =
        u"Eine lange Zeile, die umbrochen wird, weil das Fenster schmaler ist als sie. "_s.repeated(20);
    QVERIFY(!TTextEditorForm::Execute(nullptr, u"Abweichungstext"_s, text, readOnly));
}

QTEST_MAIN(TestMeasureDialogs)
#include "tst_measuredialogs.moc"
