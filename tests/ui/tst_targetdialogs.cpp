/*
 * Drives the target-object create/edit form and the move-target form through TModalSeam. Each test
 * queues a callback with AnswerNextDialog and then calls the static Execute entry point; the
 * callback inspects and operates the modal dialog and then closes it. The helpers build
 * TTargetObject records and read the type list, the three level lists and the overall label by
 * object name. Results are checked inside the callback and again on the record or parent id that
 * Execute hands back. init starts a script and cleanup requires TModalSeam::UnansweredCount() to
 * be zero, so the dialogs a test opens and the answers it queues must match.
 */
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_movetarget.h"
#include "f_targetobject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// The three levels default to clNormal, and the description is derived from the name: "Server"
// gives "Über Server". The edit rows compare the form's description against this derived text.
TTargetObject Target(int AId, int AParentId, TTargetObjectType AType, const QString &AName,
                     TCiaLevel AConfidentiality = clNormal, TCiaLevel AIntegrity = clNormal,
                     TCiaLevel AAvailability = clNormal)
{
    TTargetObject object;
    object.Id = AId;
    object.ParentId = AParentId;
    object.ObjType = AType;
    object.Name = AName;
    object.Description = u"Über "_s + AName;
    object.Confidentiality = AConfidentiality;
    object.Integrity = AIntegrity;
    object.Availability = AAvailability;
    return object;
}

// Takes the record by value, so the fixture constants it is applied to stay unchanged; only the
// inherit flag is set.
TTargetObject Inheriting(TTargetObject AObject)
{
    AObject.InheritProtectionNeed = true;
    return AObject;
}

const TTargetObject Scope = Target(1, 0, totScope, u"Verbund"_s);
// Server is id 4 under Scope (id 1). Its confidentiality is high and its availability very high,
// so levels copied from it differ visibly from the clNormal defaults.
const TTargetObject Server = Target(4, 1, totITSystem, u"Server"_s, clHigh, clNormal, clVeryHigh);
// The caption the form is expected to render for Server: type, name, then the confidentiality,
// integrity and availability levels.
const QString ServerCaption = u"IT-System – Server [V hoch, I normal, A sehr hoch]"_s;
// The type entries expected under the information domain or with no parent, in list order; Entries
// compares order as well as content.
const QStringList LayerTexts{u"Geschäftsprozess"_s, u"Anwendung"_s, u"IT-System"_s, u"Netz"_s,
                             u"Infrastruktur"_s};
// The type entries expected below an IT system; the data rows extend this list when an edited
// object already has a type outside it.
const QStringList ServerChildTexts{u"Anwendung"_s, u"IT-System"_s, u"Netz"_s};
// Expected when all three levels are normal; any level above normal gives OverallElevated, as the
// overallFollowsTheHighestLevel rows show.
const QString OverallNormal = u"Gesamt nach Maximumprinzip: Normal (Basis + Standard)"_s;
const QString OverallElevated = u"Gesamt nach Maximumprinzip: Erhöht (Basis + Standard + Erhöht)"_s;

// Lets one data-driven test cover both entry points. Both take the record by reference and return
// true only when OK closed the dialog, as the cancel and OK tests check.
bool RunTargetForm(bool AEdit, TTargetObject &AObject, const TTargetObject &AParent)
{
    return AEdit ? TTargetObjectForm::ExecuteEdit(AObject, AParent)
                 : TTargetObjectForm::ExecuteCreate(AObject, AParent);
}

// Collects the item texts in index order, so comparisons check order as well as content.
QStringList Entries(const QComboBox *AList)
{
    QStringList entries;
    for (int index = 0; index < AList->count(); ++index)
        entries.append(AList->itemText(index));
    return entries;
}

QStringList Entries(const QListWidget *AList)
{
    QStringList entries;
    for (int row = 0; row < AList->count(); ++row)
        entries.append(AList->item(row)->text());
    return entries;
}

// Always in the order confidentiality, integrity, availability; ShownLevels and the index-setting
// tests rely on this order.
QVector<QComboBox *> LevelLists(const QDialog &ADialog)
{
    return {Find<QComboBox>(&ADialog, u"cboConfidentiality"_s), Find<QComboBox>(&ADialog, u"cboIntegrity"_s),
            Find<QComboBox>(&ADialog, u"cboAvailability"_s)};
}

QStringList ShownLevels(const QDialog &ADialog)
{
    QStringList levels;
    for (const QComboBox *list : LevelLists(ADialog))
        levels.append(list->currentText());
    return levels;
}

// 1 when all three level lists are enabled, 0 when all are disabled, -1 when mixed.
int LevelListsEnabled(const QDialog &ADialog)
{
    // Counts the enabled lists. With 2 of 3 enabled the result is -1, so a partial lock fails
    // comparisons against both 0 and 1.
    int enabled = 0;
    for (const QComboBox *list : LevelLists(ADialog))
        enabled += list->isEnabled() ? 1 : 0;
    return enabled == 3 ? 1 : enabled == 0 ? 0 : -1;
}

QString Overall(const QDialog &ADialog)
{
    return Find<QLabel>(&ADialog, u"lblOverall"_s)->text();
}

// Real key and mouse events and the geometry checks need a shown, exposed window. qFatal ends the
// whole run if the window never becomes exposed.
void ShowAndWait(QDialog &ADialog)
{
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

// A project: an application under a process, further processes, an IT system and a
// network (which may hold nothing) directly under the information domain.
TTargetObjectList MoveFixture()
{
    // Webshop (id 3) under Vertrieb (id 2) is the object moved in most move tests. The destination
    // rows 0, 1 and 2 are expected to map to the ids 1, 4 and 5.
    return {Scope,
            Target(2, 1, totProcess, u"Vertrieb"_s),
            Target(3, 2, totApplication, u"Webshop"_s),
            Target(4, 1, totITSystem, u"Server"_s),
            Target(5, 1, totProcess, u"Einkauf"_s),
            Target(6, 1, totNetwork, u"LAN"_s)};
}

// The same record as the id-3 fixture entry, kept separate so it can be passed as the object being
// moved.
const TTargetObject Webshop = Target(3, 2, totApplication, u"Webshop"_s);
} // namespace

class TestTargetDialogs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void typeListFollowsTheParent_data();
    void typeListFollowsTheParent();
    void inheritBoxCopiesTheParentLevelsAndLocksTheLists();
    void overallFollowsTheHighestLevel_data();
    void overallFollowsTheHighestLevel();
    void blankNameWarnsAndKeepsTheDialogOpen();
    void okReturnsTheTrimmedRecord();
    void okAppliesTheParentProtection_data();
    void okAppliesTheParentProtection();
    void targetFormKeys_data();
    void targetFormKeys();
    void targetFormIsAccessibleAndUnclipped();
    void moveOffersTheDestinationsInOrder_data();
    void moveOffersTheDestinationsInOrder();
    void moveWithoutDestinationShowsNoDialog_data();
    void moveWithoutDestinationShowsNoDialog();
    void moveWithoutSelectionAsksForOne();
    void moveFormIsAccessibleAndUnclipped();
};

void TestTargetDialogs::init()
{
    // Started before every test, so the answers a test queues are used for the dialogs that test
    // opens.
    TModalSeam::StartScript();
}

void TestTargetDialogs::cleanup()
{
    // Checked before the script stops, so a dialog left without an answer fails the test that
    // caused it.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestTargetDialogs::typeListFollowsTheParent_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<TTargetObject>("object");
    QTest::addColumn<TTargetObject>("parent");
    QTest::addColumn<QString>("parentText");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("typeEnabled");
    QTest::addColumn<bool>("inheritVisible");
    // Editing the information domain: there is no parent, the list holds only the domain type and
    // is disabled, and the inherit box is hidden. The box therefore stays unchecked although the
    // record's flag is set.
    QTest::newRow("edit-information-domain")
        << true << Inheriting(Scope) << TTargetObject() << u"Wurzel des Informationsverbunds"_s
        << QStringList{u"Informationsverbund"_s} << u"Informationsverbund"_s << false << false;
    // The record carries the name "Vorschlag", but the callback expects an empty name field
    // because the form is in create mode.
    QTest::newRow("create-below-layer-group")
        << false << Target(0, 1, totProcess, u"Vorschlag"_s) << Scope
        << u"Wird angelegt unter: Informationsverbund – Verbund [V normal, I normal, A normal]"_s
        << LayerTexts << u"Geschäftsprozess"_s << true << true;
    // DefaultChildType(totITSystem) must select "Anwendung", the first of ServerChildTexts.
    QTest::newRow("create-below-it-system")
        << false << Target(0, 4, DefaultChildType(totITSystem), QString()) << Server
        << u"Wird angelegt unter: "_s + ServerCaption << ServerChildTexts << u"Anwendung"_s << true << true;
    QTest::newRow("edit-below-it-system")
        << true << Target(7, 4, totNetwork, u"LAN"_s) << Server << u"Übergeordnet: "_s + ServerCaption
        << ServerChildTexts << u"Netz"_s << true << true;
    // Infrastructure is not offered below an IT system. It is still appended to the list, so an
    // edited object keeps its stored type and shows it selected.
    QTest::newRow("edit-type-no-longer-allowed")
        << true << Target(8, 4, totInfrastructure, u"Serverraum"_s) << Server
        << u"Übergeordnet: "_s + ServerCaption << ServerChildTexts + QStringList{u"Infrastruktur"_s}
        << u"Infrastruktur"_s << true << true;
    // With no parent, the parent label is empty and the inherit box is hidden. The record's
    // inherit flag therefore does not tick the box.
    QTest::newRow("create-without-parent")
        << false << Inheriting(Target(0, 0, totITSystem, u"Vorschlag"_s)) << TTargetObject() << QString()
        << LayerTexts << u"IT-System"_s << true << false;
}

void TestTargetDialogs::typeListFollowsTheParent()
{
    QFETCH(bool, edit);
    QFETCH(TTargetObject, object);
    QFETCH(TTargetObject, parent);
    QFETCH(QString, parentText);
    QFETCH(QStringList, types);
    QFETCH(QString, selected);
    QFETCH(bool, typeEnabled);
    QFETCH(bool, inheritVisible);
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), edit ? u"Zielobjekt bearbeiten"_s : u"Zielobjekt hinzufügen"_s);
        QCOMPARE(Find<QLabel>(&ADialog, u"lblParent"_s)->text(), parentText);
        auto *type = Find<QComboBox>(&ADialog, u"cboType"_s);
        QCOMPARE(Entries(type), types);
        QCOMPARE(type->currentText(), selected);
        QCOMPARE(type->isEnabled(), typeEnabled);
        auto *inherit = Find<QCheckBox>(&ADialog, u"chkInherit"_s);
        QCOMPARE(!inherit->isHidden(), inheritVisible);
        // The box is expected to be ticked only when the record inherits and the box is visible;
        // hidden boxes stay unchecked.
        QCOMPARE(inherit->isChecked(), object.InheritProtectionNeed && inheritVisible);
        // A new object starts with empty texts whatever the caller's record holds.
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtName"_s)->text(), edit ? object.Name : QString());
        QCOMPARE(Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)->toPlainText(),
                 edit ? object.Description : QString());
        // Cancel ends the form. The outer code then requires a false result and an unchanged name.
        Click(&ADialog, u"btnCancel"_s);
    });
    const TTargetObject original = object;
    QVERIFY(!RunTargetForm(edit, object, parent));
    QCOMPARE(object.Name, original.Name);
}

void TestTargetDialogs::inheritBoxCopiesTheParentLevelsAndLocksTheLists()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // Starts from the record's own normal levels with all lists editable.
        QCOMPARE(ShownLevels(ADialog), (QStringList{u"normal"_s, u"normal"_s, u"normal"_s}));
        QCOMPARE(LevelListsEnabled(ADialog), 1);
        QCOMPARE(Overall(ADialog), OverallNormal);
        auto *inherit = Find<QCheckBox>(&ADialog, u"chkInherit"_s);
        // Ticking the box copies Server's levels (high, normal, very high) and locks all three
        // lists. Because availability is very high, the overall label turns elevated.
        inherit->click();
        QCOMPARE(ShownLevels(ADialog), (QStringList{u"hoch"_s, u"normal"_s, u"sehr hoch"_s}));
        QCOMPARE(LevelListsEnabled(ADialog), 0);
        QCOMPARE(Overall(ADialog), OverallElevated);
        // Unticking unlocks the lists but keeps the copied values rather than restoring the
        // previous ones.
        inherit->click();
        QCOMPARE(ShownLevels(ADialog), (QStringList{u"hoch"_s, u"normal"_s, u"sehr hoch"_s}));
        QCOMPARE(LevelListsEnabled(ADialog), 1);
        Click(&ADialog, u"btnCancel"_s);
    });
    TTargetObject object = Target(0, 4, totApplication, QString());
    // Cancel writes nothing back: the flag stays false and confidentiality stays normal, although
    // the dialog showed high.
    QVERIFY(!TTargetObjectForm::ExecuteCreate(object, Server));
    QVERIFY(!object.InheritProtectionNeed);
    QCOMPARE(object.Confidentiality, clNormal);
}

void TestTargetDialogs::overallFollowsTheHighestLevel_data()
{
    QTest::addColumn<int>("confidentiality");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("availability");
    QTest::addColumn<QString>("overall");
    // The numbers are indexes into each level list. Only the all-zero row yields the normal
    // overall text; one raised level is enough for the elevated text.
    QTest::newRow("all-normal") << 0 << 0 << 0 << OverallNormal;
    QTest::newRow("confidentiality-high") << 1 << 0 << 0 << OverallElevated;
    QTest::newRow("integrity-high") << 0 << 1 << 0 << OverallElevated;
    QTest::newRow("availability-very-high") << 0 << 0 << 2 << OverallElevated;
}

void TestTargetDialogs::overallFollowsTheHighestLevel()
{
    QFETCH(int, confidentiality);
    QFETCH(int, integrity);
    QFETCH(int, availability);
    QFETCH(QString, overall);
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        const QVector<QComboBox *> lists = LevelLists(ADialog);
        // Setting the index in code must update the overall label at once, without OK being
        // pressed.
        lists[0]->setCurrentIndex(confidentiality);
        lists[1]->setCurrentIndex(integrity);
        lists[2]->setCurrentIndex(availability);
        QCOMPARE(Overall(ADialog), overall);
        Click(&ADialog, u"btnCancel"_s);
    });
    // Levels that give the other result than most rows, so the label must follow the change.
    TTargetObject object = Target(7, 4, totNetwork, u"LAN"_s, clVeryHigh, clHigh, clNormal);
    QVERIFY(!TTargetObjectForm::ExecuteEdit(object, Server));
}

void TestTargetDialogs::blankNameWarnsAndKeepsTheDialogOpen()
{
    // Set inside the callback and verified after Execute returns, so a refusal that did not happen
    // fails the test itself.
    bool refused = false;
    TModalSeam::AnswerNextDialog([&refused](QDialog &ADialog) {
        // A name made only of blanks and a tab counts as empty. OK must record exactly one warning
        // and leave the result Rejected, and Cancel then closes the dialog.
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u" \t "_s);
        Click(&ADialog, u"btnOk"_s);
        const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
        refused = ADialog.result() == QDialog::Rejected && messages.size() == 1 &&
                  messages[0].Kind == mkWarning && messages[0].Text == u"Bitte einen Namen eingeben."_s;
        Click(&ADialog, u"btnCancel"_s);
    });
    TTargetObject object = Target(0, 4, totApplication, QString());
    QVERIFY(!TTargetObjectForm::ExecuteCreate(object, Server));
    QVERIFY(refused);
}

void TestTargetDialogs::okReturnsTheTrimmedRecord()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // The name must come back trimmed at both ends. The description loses the leading line
        // break and blank and the trailing blank and newline, but keeps its inner line break.
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"  Netz Nord\t "_s);
        Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)
            ->setPlainText(u"\r\n Kernnetz\nzweite Zeile \n"_s);
        Find<QPlainTextEdit>(&ADialog, u"memProtectionNote"_s)->setPlainText(u"  vertrauliche Daten  "_s);
        auto *type = Find<QComboBox>(&ADialog, u"cboType"_s);
        type->setCurrentIndex(type->findText(u"IT-System"_s));
        // Index 2 of the confidentiality list must come back as clVeryHigh, while the other two
        // levels stay normal.
        Find<QComboBox>(&ADialog, u"cboConfidentiality"_s)->setCurrentIndex(2);
        Click(&ADialog, u"btnOk"_s);
    });
    TTargetObject object = Target(7, 4, totNetwork, u"LAN"_s);
    // ProjectId and ModelLocked are not edited in the form; presetting them checks that OK keeps
    // them. ProtectionNeed starts as pnBasisOnly and must be recomputed to pnElevated from the
    // very high level.
    object.ProjectId = 9;
    object.ModelLocked = true;
    object.ProtectionNeed = pnBasisOnly;
    QVERIFY(TTargetObjectForm::ExecuteEdit(object, Server));
    // Id and ParentId must survive the edit unchanged, even though the type changed.
    QCOMPARE(object.Id, 7);
    QCOMPARE(object.ProjectId, 9);
    QCOMPARE(object.ParentId, 4);
    QVERIFY(object.ModelLocked);
    QCOMPARE(object.Name, u"Netz Nord"_s);
    QCOMPARE(object.Description, u"Kernnetz\nzweite Zeile"_s);
    QCOMPARE(object.ProtectionNeedNote, u"vertrauliche Daten"_s);
    QCOMPARE(object.ObjType, totITSystem);
    QCOMPARE(object.Confidentiality, clVeryHigh);
    QCOMPARE(object.Integrity, clNormal);
    QCOMPARE(object.Availability, clNormal);
    QVERIFY(!object.InheritProtectionNeed);
    QCOMPARE(object.ProtectionNeed, pnElevated);
}

void TestTargetDialogs::okAppliesTheParentProtection_data()
{
    QTest::addColumn<TTargetObject>("object");
    QTest::addColumn<TTargetObject>("parent");
    QTest::addColumn<bool>("inherits");
    QTest::addColumn<QVector<int>>("levels");
    QTest::addColumn<int>("need");
    // An inheriting edit below Server: OK replaces the record's normal levels with Server's 1, 0,
    // 2, and the very high availability gives pnElevated.
    QTest::newRow("inheriting-takes-the-parent-levels")
        << Inheriting(Target(7, 4, totApplication, u"Mail"_s)) << Server << true << QVector<int>{1, 0, 2}
        << int(pnElevated);
    // With no parent, OK clears the inherit flag and keeps the record's own levels. Integrity high
    // (1) alone gives pnElevated.
    QTest::newRow("without-parent-never-inherits")
        << Inheriting(Target(0, 0, totProcess, QString(), clNormal, clHigh)) << TTargetObject() << false
        << QVector<int>{0, 1, 0} << int(pnElevated);
    // Without inheritance, the record's own normal levels stay even under Server, and the need is
    // pnNormal.
    QTest::newRow("own-levels-stay-when-not-inheriting") << Target(7, 4, totApplication, u"Mail"_s) << Server
                                                         << false << QVector<int>{0, 0, 0} << int(pnNormal);
}

void TestTargetDialogs::okAppliesTheParentProtection()
{
    QFETCH(TTargetObject, object);
    QFETCH(TTargetObject, parent);
    QFETCH(bool, inherits);
    QFETCH(QVector<int>, levels);
    QFETCH(int, need);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"Mail"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // Records with a positive Id are edited; the no-parent row has Id 0 and runs the create form.
    QVERIFY(RunTargetForm(object.Id > 0, object, parent));
    QCOMPARE(object.InheritProtectionNeed, inherits);
    QCOMPARE((QVector<int>{object.Confidentiality, object.Integrity, object.Availability}), levels);
    QCOMPARE(int(object.ProtectionNeed), need);
}

void TestTargetDialogs::targetFormKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    // Return in the name field must confirm the form as OK would; Escape must reject it.
    QTest::newRow("return-in-name-confirms") << int(Qt::Key_Return) << true;
    QTest::newRow("escape-cancels") << int(Qt::Key_Escape) << false;
}

void TestTargetDialogs::targetFormKeys()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    TModalSeam::AnswerNextDialog([key](QDialog &ADialog) {
        ShowAndWait(ADialog);
        auto *name = Find<QLineEdit>(&ADialog, u"edtName"_s);
        // Typing "Mail" first makes the name valid, so Return can be accepted. On Escape the
        // record keeps its empty name.
        QTest::keyClicks(name, u"Mail"_s);
        QTest::keyClick(name, Qt::Key(key));
    });
    TTargetObject object = Target(0, 4, totApplication, QString());
    QCOMPARE(TTargetObjectForm::ExecuteCreate(object, Server), accepted);
    QCOMPARE(object.Name, accepted ? u"Mail"_s : QString());
}

void TestTargetDialogs::targetFormIsAccessibleAndUnclipped()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        // Both checks from WindowChecks must report nothing, and the shown size must reach at
        // least 440 by 560.
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        QVERIFY(ADialog.width() >= 440 && ADialog.height() >= 560);
        const QStringList readingOrder{
            u"edtName"_s,      u"cboType"_s,         u"chkInherit"_s,        u"cboConfidentiality"_s,
            u"cboIntegrity"_s, u"cboAvailability"_s, u"memProtectionNote"_s, u"memDescription"_s,
            u"btnOk"_s,        u"btnCancel"_s};
        // TabOrder must give back the list in reading order for the tab chain to pass.
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        Click(&ADialog, u"btnCancel"_s);
    });
    // A parent name long enough to wrap the parent label over several lines.
    TTargetObject parent = Server;
    // The parent label has to wrap this long name without clipping any control.
    parent.Name = u"Zentraler Datenbankserver des Rechenzentrums am Standort Nord mit Spiegelung "
                  u"in das Ausweichrechenzentrum"_s;
    TTargetObject object = Target(7, 4, totNetwork, u"LAN"_s);
    QVERIFY(!TTargetObjectForm::ExecuteEdit(object, parent));
}

void TestTargetDialogs::moveOffersTheDestinationsInOrder_data()
{
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("parentId");
    // Each row pairs a list row with the parent id that is expected back. Row 0 is the layer group
    // and yields the information domain (1); row 1 yields Server (4); row 2 yields Einkauf (5).
    QTest::newRow("ok-button") << u"ok"_s << 2 << 5;
    QTest::newRow("double-click") << u"double-click"_s << 1 << 4;
    QTest::newRow("enter-on-list") << u"enter"_s << 0 << 1;
}

void TestTargetDialogs::moveOffersTheDestinationsInOrder()
{
    QFETCH(QString, confirmation);
    QFETCH(int, row);
    QFETCH(int, parentId);
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        ShowAndWait(ADialog);
        // The hint quotes the moved object's caption and explains the layer entry.
        QCOMPARE(ADialog.windowTitle(), u"Zielobjekt verschieben"_s);
        QCOMPARE(
            Find<QLabel>(&ADialog, u"lblHint"_s)->text(),
            u"Neues übergeordnetes Ziel für \"Anwendung – Webshop [V normal, I normal, A normal]\" wählen. "
            u"Die Schicht entspricht der Gruppe im Baum (z. B. Anwendungen)."_s);
        auto *list = Find<QListWidget>(&ADialog, u"lstDestinations"_s);
        // The list must leave out the current parent (Vertrieb), the LAN and the moved object
        // itself, and it must keep this order.
        QCOMPARE(
            Entries(list),
            (QStringList{u"Schicht: Anwendungen"_s, u"IT-System – Server [V normal, I normal, A normal]"_s,
                         u"Geschäftsprozess – Einkauf [V normal, I normal, A normal]"_s}));
        // The first destination starts out selected, which lets OK or Enter work without a choice
        // being made first.
        QVERIFY(list->item(0)->isSelected());
        if (confirmation == u"ok"_s) {
            list->setCurrentRow(row);
            Click(&ADialog, u"btnOk"_s);
        } else if (confirmation == u"double-click"_s) {
            // A real double click starts with a click, which makes the item the pressed one.
            const QPoint itemCentre = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemCentre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, itemCentre);
        } else {
            list->setCurrentRow(row);
            // Enter on the list confirms the current row, just as the OK button does.
            QTest::keyClick(list, Qt::Key_Return);
        }
    });
    int chosen = -1;
    // On success, Execute returns true and writes the chosen destination's id into chosen.
    QVERIFY(TMoveTargetForm::Execute(MoveFixture(), Webshop, chosen));
    QCOMPARE(chosen, parentId);
}

void TestTargetDialogs::moveWithoutDestinationShowsNoDialog_data()
{
    QTest::addColumn<TTargetObjectList>("objects");
    QTest::addColumn<TTargetObject>("moving");
    // The information domain has no parent it could move to, so no dialog may appear.
    QTest::newRow("information-domain") << MoveFixture() << Scope;
    // The network below the information domain may hold nothing, and the domain is the parent already.
    const TTargetObject mail = Target(2, 1, totApplication, u"Mail"_s);
    QTest::newRow("only-in-its-layer")
        << TTargetObjectList{Scope, mail, Target(6, 1, totNetwork, u"LAN"_s)} << mail;
}

void TestTargetDialogs::moveWithoutDestinationShowsNoDialog()
{
    QFETCH(TTargetObjectList, objects);
    QFETCH(TTargetObject, moving);
    // Preset to 42 to show that Execute writes 0 even when it refuses before any dialog appears.
    int chosen = 42;
    // No dialog answer is queued: a dialog shown anyway counts as unanswered in cleanup.
    QVERIFY(!TMoveTargetForm::Execute(objects, moving, chosen));
    QCOMPARE(chosen, 0);
    // The refusal is reported only as this one recorded message.
    QCOMPARE(
        MessageTexts(),
        QStringList{u"Für dieses Zielobjekt ist kein anderes gültiges übergeordnetes Objekt vorhanden."_s});
}

void TestTargetDialogs::moveWithoutSelectionAsksForOne()
{
    bool refused = false;
    TModalSeam::AnswerNextDialog([&refused](QDialog &ADialog) {
        // Removing the preselection makes OK refuse with a message and keep the dialog open;
        // Cancel then closes it and chosen is set to 0.
        Find<QListWidget>(&ADialog, u"lstDestinations"_s)->clearSelection();
        Click(&ADialog, u"btnOk"_s);
        refused = ADialog.result() == QDialog::Rejected &&
                  MessageTexts() == QStringList{u"Bitte ein Ziel in der Liste wählen."_s};
        Click(&ADialog, u"btnCancel"_s);
    });
    int chosen = 42;
    QVERIFY(!TMoveTargetForm::Execute(MoveFixture(), Webshop, chosen));
    QVERIFY(refused);
    QCOMPARE(chosen, 0);
}

void TestTargetDialogs::moveFormIsAccessibleAndUnclipped()
{
    TTargetObject moving = Webshop;
    // A long name makes the hint label wrap; the checks below require that nothing is clipped.
    moving.Name = u"Kundenportal mit Bestellannahme, Zahlungsabwicklung und Sendungsverfolgung für "
                  u"Geschäftskunden"_s;
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        QVERIFY(ADialog.width() >= 480 && ADialog.height() >= 380);
        const QStringList readingOrder{u"lstDestinations"_s, u"btnOk"_s, u"btnCancel"_s};
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        Click(&ADialog, u"btnCancel"_s);
    });
    TTargetObjectList objects = MoveFixture();
    // Index 2 is the Webshop entry in MoveFixture. Replacing it keeps the list consistent with the
    // renamed object being moved.
    objects[2] = moving;
    int chosen = 42;
    QVERIFY(!TMoveTargetForm::Execute(objects, moving, chosen));
    QCOMPARE(chosen, 0);
}

QTEST_MAIN(TestTargetDialogs)
#include "tst_targetdialogs.moc"
