// The project members dialog and the create-user dialog against a real ismsd: an
// administrator who owns every project and three users who join and leave them. Every
// change is checked in the dialog and on the server.

#include "AppContextRemote.h"
#include "DatabaseAddress.h"
#include "HttpTeamService.h"
#include "IsmsdProcess.h"
#include "RemoteSignIn.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_createuser.h"
#include "f_projectmembers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CAdminEmail = u"admin@example.org"_s;
// The same password is used for the administrator and for every user that initTestCase creates.
const QString CPassword = u"geheim-und-lang"_s;
const QString CAnna = u"anna@example.org"_s;
const QString CBernd = u"bernd@example.org"_s;
const QString CCarla = u"carla@example.org"_s;
// Always the picker's first entry. Choosing it keeps whatever address is already in the e-mail
// field.
const QString CManualEntry = u"(Manuell per E-Mail)"_s;

// Selects which refused call the failure test provokes. The Q_DECLARE_METATYPE below lets this
// enum serve as a test data column.
enum TFailingCall {
    fcAddUnknown,
    fcAddMemberAgain,
    fcRemoveLastOwner,
    fcDemoteLastOwner,
    fcCreateExistingUser
};

void ShowAndWait(QDialog &ADialog)
{
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

QTableWidget *Grid(const QDialog &ADialog)
{
    return Find<QTableWidget>(&ADialog, u"sgMembers"_s);
}

// Each row as "name | e-mail | role".
QStringList Rows(const QDialog &ADialog)
{
    QTableWidget *grid = Grid(ADialog);
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.append(u"%1 | %2 | %3"_s.arg(grid->item(row, 0)->text(), grid->item(row, 1)->text(),
                                          grid->item(row, 2)->text()));
    return rows;
}

// Column 1 holds the e-mail address, which the tests use to find a member's row.
QStringList Column(const QDialog &ADialog, int AColumn)
{
    QTableWidget *grid = Grid(ADialog);
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.append(grid->item(row, AColumn)->text());
    return texts;
}

// Finds the row by its address and selects the whole row; the address is printed when it is
// absent. In controlsFollowTheRights this selection is what enables remove and change-role.
void SelectMember(const QDialog &ADialog, const QString &AEmail)
{
    const int row = static_cast<int>(Column(ADialog, 1).indexOf(AEmail));
    QVERIFY2(row >= 0, qPrintable(AEmail));
    Grid(ADialog)->selectRow(row);
}

QStringList Entries(const QComboBox *AList)
{
    QStringList entries;
    for (int index = 0; index < AList->count(); ++index)
        entries.append(AList->itemText(index));
    return entries;
}

void Choose(QComboBox *AList, const QString &AText)
{
    // findText matches the whole text exactly, so a label that differs in any way fails with the
    // text printed.
    const int index = AList->findText(AText);
    QVERIFY2(index >= 0, qPrintable(AText));
    AList->setCurrentIndex(index);
}

QComboBox *Picker(const QDialog &ADialog)
{
    return Find<QComboBox>(&ADialog, u"cboUserPicker"_s);
}

QLineEdit *EmailEdit(const QDialog &ADialog)
{
    return Find<QLineEdit>(&ADialog, u"edtEmail"_s);
}

// The recorded messages and confirmations as "kind: text", oldest first.
QStringList Recorded()
{
    QStringList recorded;
    // TakeMessages drains the queue, so later calls see only newer messages, and cleanup's check
    // for an empty queue passes. Any kind other than error, warning or information is written as
    // "confirmation".
    for (const TRecordedMessage &message : TModalSeam::TakeMessages()) {
        const char *kind = message.Kind == mkError         ? "error"
                           : message.Kind == mkWarning     ? "warning"
                           : message.Kind == mkInformation ? "information"
                                                           : "confirmation";
        recorded.append(QString::fromLatin1(kind) + u": "_s + message.Text);
    }
    return recorded;
}

void FillCreateUserForm(QDialog &ADialog, const QString &AEmail, const QString &AName,
                        const QString &APassword, const QString &AConfirmation)
{
    // Sets the texts directly and untrimmed, so the tests decide where blanks go.
    Find<QLineEdit>(&ADialog, u"edtEmail"_s)->setText(AEmail);
    Find<QLineEdit>(&ADialog, u"edtDisplayName"_s)->setText(AName);
    Find<QLineEdit>(&ADialog, u"edtPassword"_s)->setText(APassword);
    Find<QLineEdit>(&ADialog, u"edtConfirmPassword"_s)->setText(AConfirmation);
}
} // namespace

Q_DECLARE_METATYPE(TFailingCall)

class TestTeamDialogs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controlsFollowTheRights_data();
    void controlsFollowTheRights();
    void viewerSeesTheMembersInServerOrder();
    void ownerWithoutUserListAddsByTypedAddress();
    void blankAddressIsRefusedWithoutARequest_data();
    void blankAddressIsRefusedWithoutARequest();
    void pickerOffersOnlyUsersWhoAreNoMembers();
    void removeAsksWithTheMembersNameAndAddress_data();
    void removeAsksWithTheMembersNameAndAddress();
    void changeRolePreselectsTheCurrentRole_data();
    void changeRolePreselectsTheCurrentRole();
    void failedCallShowsTheServerReasonAndKeepsTheContent_data();
    void failedCallShowsTheServerReasonAndKeepsTheContent();
    void createUserChecksTheInput_data();
    void createUserChecksTheInput();
    void createUserFormIsNamedAndUnclipped();
    void createdUserJoinsThePickerButNotTheProject();

  private:
    // Named after the test function plus the data tag, for example "controlsFollowTheRights
    // owner", so each data row works on a fresh project.
    TProject NewProject();
    void Join(const TProject &AProject, const QString &AEmail, const QString &ARole);
    // Sets a role behind the server's back, as an older or hand-edited store may hold it.
    void StoreRole(const TProject &AProject, const QString &AEmail, const QString &ARole);
    QString ServerRole(const TProject &AProject, const QString &AEmail) const;
    QStringList ServerEmails(const TProject &AProject) const;
    // Queues an answer that shows the dialog and runs AAnswer, runs the members form, and then
    // verifies that the answer actually ran.
    void Open(const TProject &AProject, bool ACanManage, bool ACanCreateUsers,
              TModalSeam::TDialogAnswer AAnswer, QWidget *AOwner = nullptr);
    // The log file's current size in bytes, used as the read offset for RequestsSince.
    qint64 LogEnd() const;
    // The request lines logged since AOffset, read once a request of the test's own shows
    // that every earlier one is written.
    QString RequestsSince(qint64 AOffset) const;

    // Holds the server's database file for the whole run.
    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TAppContext> FAdmin;
    // Maps each address to its server user id; it is filled in initTestCase and read by StoreRole
    // and the last-owner case.
    QHash<QString, int> FUserIds;
};

void TestTeamDialogs::initTestCase()
{
    QVERIFY(FDir.isValid());
    QString error;
    // One server for all tests, started with the administrator account; each test then works in
    // its own project.
    QVERIFY2(FServer.Start(FDir.filePath(u"server.db"_s), CAdminEmail, CPassword, {}, error),
             qPrintable(error));
    FAdmin = std::make_unique<TAppContext>();
    QVERIFY2(FAdmin->InitializeRemote(SignedInSettings(FServer.Url(), CAdminEmail, CPassword)),
             qPrintable(FAdmin->LastError()));
    FUserIds.insert(CAdminEmail, FAdmin->RemoteUser().Id);
    THttpTeamService team(RemoteClientOf(*FAdmin));
    const QList<std::pair<QString, QString>> users{
        {CAnna, u"Anna Arndt"_s}, {CBernd, u"Bernd Becker"_s}, {CCarla, u"Carla Conrad"_s}};
    for (const auto &[email, name] : users) {
        // Creates the three test users through the administrator's team service and keeps their
        // ids for direct database updates.
        const TServerUser user = team.CreateUser(email, name, CPassword, false);
        QVERIFY2(user.Id > 0, qPrintable(team.GetLastError()));
        FUserIds.insert(email, user.Id);
    }
}

void TestTeamDialogs::init()
{
    TModalSeam::StartScript();
}

void TestTeamDialogs::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    // Besides unanswered dialogs, every recorded message must have been taken. A test must
    // therefore read the messages it causes through Recorded or MessageTexts.
    QVERIFY(TModalSeam::TakeMessages().isEmpty());
    TModalSeam::StopScript();
}

TProject TestTeamDialogs::NewProject()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += u" "_s + QString::fromLatin1(QTest::currentDataTag());
    const TProject project =
        FAdmin->ProjectRepository()->CreateProject(name, QString(), u"2023"_s, u"private"_s);
    // QTest::qFail is used because QVERIFY returns void, which a function returning TProject
    // cannot do. The project is returned even after a failure.
    if (project.Id <= 0)
        QTest::qFail("project not created", __FILE__, __LINE__);
    return project;
}

void TestTeamDialogs::Join(const TProject &AProject, const QString &AEmail, const QString &ARole)
{
    THttpTeamService team(RemoteClientOf(*FAdmin));
    // Adds the member through the server with the administrator's rights, outside any dialog.
    QVERIFY2(team.AddMember(AProject.Id, AEmail, ARole).UserId > 0, qPrintable(team.GetLastError()));
}

void TestTeamDialogs::StoreRole(const TProject &AProject, const QString &AEmail, const QString &ARole)
{
    // A unique connection name keeps this direct connection apart from any other. The guard,
    // declared before the database handle, removes the registration on every exit, after the
    // handle is gone.
    const QString connectionName = u"roles-"_s + QUuid::createUuid().toString();
    const auto forget = qScopeGuard([&connectionName] { QSqlDatabase::removeDatabase(connectionName); });
    const TDatabaseAddress address = TDatabaseAddress::FromText(FServer.Database());
    QSqlDatabase database = address.AddConnection(connectionName);
    if (!address.IsPostgres())
        database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    QVERIFY2(database.open(), qPrintable(database.lastError().text()));
    {
        QSqlQuery query(database);
        query.prepare(
            u"UPDATE project_members SET role = :role WHERE project_id = :pid AND user_id = :uid"_s);
        query.bindValue(u":role"_s, ARole);
        query.bindValue(u":pid"_s, AProject.Id);
        query.bindValue(u":uid"_s, FUserIds.value(AEmail));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        // Exactly one membership row must change; any other count means the member or the project
        // is wrong.
        QCOMPARE(query.numRowsAffected(), 1);
    }
    database.close();
}

// Returns the stored role code, or an empty string when the address is not a member; the tests
// read an empty string as "removed".
QString TestTeamDialogs::ServerRole(const TProject &AProject, const QString &AEmail) const
{
    THttpTeamService team(RemoteClientOf(*FAdmin));
    for (const TProjectMember &member : team.ListMembers(AProject.Id)) {
        if (member.Email == AEmail)
            return member.Role;
    }
    return QString();
}

QStringList TestTeamDialogs::ServerEmails(const TProject &AProject) const
{
    THttpTeamService team(RemoteClientOf(*FAdmin));
    QStringList emails;
    // Keeps the server's order, which viewerSeesTheMembersInServerOrder compares against the grid.
    for (const TProjectMember &member : team.ListMembers(AProject.Id))
        emails.append(member.Email);
    return emails;
}

void TestTeamDialogs::Open(const TProject &AProject, bool ACanManage, bool ACanCreateUsers,
                           TModalSeam::TDialogAnswer AAnswer, QWidget *AOwner)
{
    bool answered = false;
    // AAnswer is captured by reference; this is valid because Execute runs and finishes within
    // this call.
    TModalSeam::AnswerNextDialog([&answered, &AAnswer](QDialog &ADialog) {
        answered = true;
        ShowAndWait(ADialog);
        AAnswer(ADialog);
    });
    TProjectMembersForm::Execute(AOwner, *FAdmin->TeamService(), AProject.Id, AProject.Name, ACanManage,
                                 ACanCreateUsers);
    QVERIFY(answered);
}

qint64 TestTeamDialogs::LogEnd() const
{
    // QFile::size reports 0 when the log file does not exist.
    QFile log(FServer.LogPath());
    return log.size();
}

QString TestTeamDialogs::RequestsSince(qint64 AOffset) const
{
    THttpTeamService team(RemoteClientOf(*FAdmin));
    TServerUser me;
    // This request is the marker. It is sent after everything the test did before, so once it
    // appears in the log, the earlier lines are there too.
    if (!team.FetchCurrentUser(me))
        return QString();
    const auto read = [this, AOffset] {
        QFile log(FServer.LogPath());
        // Reads only what was appended after AOffset and returns an empty string if the file
        // cannot be opened or seeked.
        if (!log.open(QIODevice::ReadOnly) || !log.seek(AOffset))
            return QString();
        return QString::fromUtf8(log.readAll());
    };
    // Polls the log for up to 10000 ms until the marker line is present, then reads again so the
    // returned text contains it.
    if (!QTest::qWaitFor([&read] { return read().contains(u"GET /api/v1/auth/me "_s); }, 10000))
        QTest::qFail("the server did not log the marker request", __FILE__, __LINE__);
    return read();
}

void TestTeamDialogs::controlsFollowTheRights_data()
{
    QTest::addColumn<bool>("canManage");
    QTest::addColumn<bool>("canCreateUsers");
    QTest::addColumn<QStringList>("shown");

    // Without manage rights none of the optional controls may show, whatever the create-users flag
    // says.
    QTest::newRow("viewer") << false << false << QStringList();
    QTest::newRow("viewer who may create users") << false << true << QStringList();
    // An owner without the right to create users gets no create-user button and no picker.
    QTest::newRow("owner") << true << false << QStringList{u"btnChangeRole"_s, u"btnRemove"_s, u"grpAdd"_s,
                                                           u"edtEmail"_s,      u"cboRole"_s,   u"btnAdd"_s};
    QTest::newRow("administrator") << true << true
                                   << QStringList{u"btnChangeRole"_s, u"btnRemove"_s, u"btnCreateUser"_s,
                                                  u"grpAdd"_s,        u"edtEmail"_s,  u"cboUserPicker"_s,
                                                  u"cboRole"_s,       u"btnAdd"_s};
}

void TestTeamDialogs::controlsFollowTheRights()
{
    QFETCH(bool, canManage);
    QFETCH(bool, canCreateUsers);
    QFETCH(QStringList, shown);
    const TProject project = NewProject();
    Join(project, CAnna, u"viewer"_s);
    // An owner window in the corner: the dialog still opens in the middle of the screen.
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    Open(
        project, canManage, canCreateUsers,
        [&](QDialog &ADialog) {
            // Compared in this order, so visible must list the shown names in the same order as in
            // the data rows.
            const QStringList optional{u"btnChangeRole"_s, u"btnRemove"_s, u"btnCreateUser"_s,
                                       u"grpAdd"_s,        u"edtEmail"_s,  u"cboUserPicker"_s,
                                       u"cboRole"_s,       u"btnAdd"_s};
            QStringList visible;
            for (const QString &name : optional) {
                if (Find<QWidget>(&ADialog, name)->isVisible())
                    visible.append(name);
            }
            QCOMPARE(visible, shown);
            // The picker's label must be visible exactly when the picker is.
            QCOMPARE(Find<QLabel>(&ADialog, u"lblUserPicker"_s)->isVisible(),
                     shown.contains(u"cboUserPicker"_s));
            QCOMPARE(UnnamedControls(ADialog), QStringList());
            QCOMPARE(ClippedControls(ADialog), QStringList());
            QVERIFY(ADialog.width() >= 720 && ADialog.height() >= 520);
            // A fixed size: minimum and maximum must match.
            QCOMPARE(ADialog.minimumSize(), ADialog.maximumSize());
            // Within a few pixels: the frame the window system adds is not known before showing.
            const QPoint offCentre =
                ADialog.frameGeometry().center() - ADialog.screen()->availableGeometry().center();
            // The frame centre may be off the screen centre by at most 8 pixels, counted as
            // horizontal plus vertical distance.
            QVERIFY2(offCentre.manhattanLength() <= 8,
                     qPrintable(u"%1, %2"_s.arg(offCentre.x()).arg(offCentre.y())));
            const QStringList readingOrder{u"sgMembers"_s,     u"btnChangeRole"_s, u"btnRemove"_s,
                                           u"btnCreateUser"_s, u"edtEmail"_s,      u"cboUserPicker"_s,
                                           u"cboRole"_s,       u"btnAdd"_s,        u"btnClose"_s};
            QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
            if (canManage) {
                auto *remove = Find<QPushButton>(&ADialog, u"btnRemove"_s);
                auto *changeRole = Find<QPushButton>(&ADialog, u"btnChangeRole"_s);
                // Remove and change-role must be disabled with no selection, enabled while a
                // member is selected, and disabled again once the selection is cleared.
                QVERIFY(!remove->isEnabled() && !changeRole->isEnabled());
                SelectMember(ADialog, CAnna);
                QVERIFY(remove->isEnabled() && changeRole->isEnabled());
                Grid(ADialog)->clearSelection();
                QVERIFY(!remove->isEnabled() && !changeRole->isEnabled());
            }
            // Escape must close the dialog with the Rejected result.
            QTest::keyClick(&ADialog, Qt::Key_Escape);
            QVERIFY(!ADialog.isVisible());
            QCOMPARE(ADialog.result(), int(QDialog::Rejected));
        },
        &owner);
}

void TestTeamDialogs::viewerSeesTheMembersInServerOrder()
{
    const TProject project = NewProject();
    // The members join in a different order from their addresses, so the grid has to follow the
    // server's order rather than sorting by address.
    Join(project, CBernd, u"reviewer"_s);
    Join(project, CAnna, u"viewer"_s);
    Join(project, CCarla, u"editor"_s);
    Open(project, false, false, [&](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Projektmitglieder – "_s + project.Name);
        QCOMPARE(Find<QLabel>(&ADialog, u"lblIntro"_s)->text(),
                 u"Mitglieder des Projekts \"%1\" (nur Ansicht)."_s.arg(project.Name));
        QCOMPARE(Column(ADialog, 1), ServerEmails(project));
        const QStringList rows = Rows(ADialog);
        // Role codes are shown with German names: viewer as Leser, reviewer as Prüfer, editor as
        // Bearbeiter, owner as Besitzer.
        QVERIFY(rows.contains(u"Anna Arndt | anna@example.org | Leser"_s));
        QVERIFY(rows.contains(u"Bernd Becker | bernd@example.org | Prüfer"_s));
        QVERIFY(rows.contains(u"Carla Conrad | carla@example.org | Bearbeiter"_s));
        QVERIFY(rows.contains(u"admin | admin@example.org | Besitzer"_s));
        // The first row must be at least 22 pixels high.
        QVERIFY(Grid(ADialog)->rowHeight(0) >= 22);
        // A selection changes nothing without manage rights.
        SelectMember(ADialog, CAnna);
        QVERIFY(!Find<QPushButton>(&ADialog, u"btnRemove"_s)->isEnabled());
        Click(&ADialog, u"btnClose"_s);
    });
}

void TestTeamDialogs::ownerWithoutUserListAddsByTypedAddress()
{
    const TProject project = NewProject();
    // Taken before the dialog opens, so every request the dialog sends lies after this offset.
    const qint64 logStart = LogEnd();
    Open(project, true, false, [&](QDialog &ADialog) {
        QCOMPARE(Find<QLabel>(&ADialog, u"lblIntro"_s)->text(),
                 u"Verwalten Sie, wer auf das Projekt \"%1\" zugreifen darf."_s.arg(project.Name));
        auto *role = Find<QComboBox>(&ADialog, u"cboRole"_s);
        // The role list has this fixed order, and Bearbeiter is preselected.
        QCOMPARE(Entries(role), (QStringList{u"Besitzer"_s, u"Prüfer"_s, u"Bearbeiter"_s, u"Leser"_s}));
        QCOMPARE(role->currentText(), u"Bearbeiter"_s);
        // Without the right to create users, the picker offers only the manual entry.
        QCOMPARE(Entries(Picker(ADialog)), QStringList{CManualEntry});
        // Enter in the address field adds with the role shown.
        EmailEdit(ADialog)->setFocus();
        // The address is typed with blanks around it. The member row must show it trimmed, and
        // Return must add the member without accepting the dialog.
        QTest::keyClicks(EmailEdit(ADialog), u"  anna@example.org "_s);
        QTest::keyClick(EmailEdit(ADialog), Qt::Key_Return);
        QVERIFY(ADialog.result() != QDialog::Accepted);
        QVERIFY(Rows(ADialog).contains(u"Anna Arndt | anna@example.org | Bearbeiter"_s));
        // A successful add clears the address field.
        QCOMPARE(EmailEdit(ADialog)->text(), QString());
        EmailEdit(ADialog)->setText(CBernd);
        Choose(role, u"Leser"_s);
        Click(&ADialog, u"btnAdd"_s);
        QVERIFY(Rows(ADialog).contains(u"Bernd Becker | bernd@example.org | Leser"_s));
        QCOMPARE(Column(ADialog, 1), ServerEmails(project));
    });
    // The roles chosen in the dialog reach the server as the codes editor and viewer.
    QCOMPARE(ServerRole(project, CAnna), u"editor"_s);
    QCOMPARE(ServerRole(project, CBernd), u"viewer"_s);
    // Without the right to create users, the dialog must never request the administrators' user
    // list.
    QVERIFY(!RequestsSince(logStart).contains(u"/api/v1/admin/users"_s));
}

void TestTeamDialogs::blankAddressIsRefusedWithoutARequest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks and a tab") << u"  \t "_s;
}

void TestTeamDialogs::blankAddressIsRefusedWithoutARequest()
{
    QFETCH(QString, typed);
    const TProject project = NewProject();
    Open(project, true, true, [&](QDialog &ADialog) {
        const QStringList before = Rows(ADialog);
        // Taken after the dialog has loaded, so only the refused add attempt is covered.
        const qint64 logStart = LogEnd();
        EmailEdit(ADialog)->setText(typed);
        Click(&ADialog, u"btnAdd"_s);
        // Both an empty and a blank address give the same warning, and no member request reaches
        // the server.
        QCOMPARE(Recorded(), QStringList{u"warning: Bitte eine E-Mail-Adresse angeben."_s});
        QCOMPARE(Rows(ADialog), before);
        QVERIFY(!RequestsSince(logStart).contains(u"/members"_s));
    });
}

void TestTeamDialogs::pickerOffersOnlyUsersWhoAreNoMembers()
{
    const TProject project = NewProject();
    Join(project, CAnna, u"editor"_s);
    Open(project, true, true, [&](QDialog &ADialog) {
        QComboBox *picker = Picker(ADialog);
        // The picker starts on the manual entry, which is always first.
        QCOMPARE(picker->currentText(), CManualEntry);
        QCOMPARE(picker->itemText(0), CManualEntry);
        QStringList entries = Entries(picker);
        // Users who are not members yet appear as "name <address>". Current members, including the
        // administrator as owner, are left out.
        QVERIFY(entries.contains(u"Bernd Becker <bernd@example.org>"_s));
        QVERIFY(entries.contains(u"Carla Conrad <carla@example.org>"_s));
        QVERIFY(!entries.contains(u"Anna Arndt <anna@example.org>"_s));
        QVERIFY(!entries.contains(u"admin <admin@example.org>"_s));

        Choose(picker, u"Bernd Becker <bernd@example.org>"_s);
        QCOMPARE(EmailEdit(ADialog)->text(), CBernd);
        // Switching back to the manual entry keeps the address just filled in.
        Choose(picker, CManualEntry);
        QCOMPARE(EmailEdit(ADialog)->text(), CBernd);
        Choose(picker, u"Carla Conrad <carla@example.org>"_s);
        QCOMPARE(EmailEdit(ADialog)->text(), CCarla);
        Choose(Find<QComboBox>(&ADialog, u"cboRole"_s), u"Prüfer"_s);
        Click(&ADialog, u"btnAdd"_s);
        QVERIFY(Rows(ADialog).contains(u"Carla Conrad | carla@example.org | Prüfer"_s));
        // After the add, the picker returns to the manual entry, the field is empty, and the added
        // user leaves the picker.
        QCOMPARE(picker->currentText(), CManualEntry);
        QCOMPARE(EmailEdit(ADialog)->text(), QString());
        QVERIFY(!Entries(picker).contains(u"Carla Conrad <carla@example.org>"_s));

        // Removing a member, once confirmed, puts that user back into the picker.
        SelectMember(ADialog, CAnna);
        TModalSeam::AnswerNextConfirmation(true);
        Click(&ADialog, u"btnRemove"_s);
        QCOMPARE(
            Recorded(),
            QStringList{
                u"confirmation: Soll \"Anna Arndt\" (anna@example.org) wirklich aus dem Projekt entfernt werden?"_s});
        QVERIFY(!Column(ADialog, 1).contains(CAnna));
        QVERIFY(Entries(picker).contains(u"Anna Arndt <anna@example.org>"_s));
    });
    // The server now stores reviewer for the added member and has no membership for the removed
    // one.
    QCOMPARE(ServerRole(project, CCarla), u"reviewer"_s);
    QCOMPARE(ServerRole(project, CAnna), QString());
}

void TestTeamDialogs::removeAsksWithTheMembersNameAndAddress_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestTeamDialogs::removeAsksWithTheMembersNameAndAddress()
{
    QFETCH(bool, yes);
    const TProject project = NewProject();
    Join(project, CBernd, u"viewer"_s);
    Open(project, true, false, [&](QDialog &ADialog) {
        SelectMember(ADialog, CBernd);
        TModalSeam::AnswerNextConfirmation(yes);
        Click(&ADialog, u"btnRemove"_s);
        QCOMPARE(
            Recorded(),
            QStringList{u"confirmation: Soll \"Bernd Becker\" (bernd@example.org) wirklich aus dem Projekt "
                        u"entfernt werden?"_s});
        // With the answer "no" the member row stays, and the server keeps the viewer role.
        QCOMPARE(Column(ADialog, 1).contains(CBernd), !yes);
    });
    QCOMPARE(ServerRole(project, CBernd), yes ? QString() : u"viewer"_s);
}

void TestTeamDialogs::changeRolePreselectsTheCurrentRole_data()
{
    QTest::addColumn<QString>("storedRole");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("roleAfterwards");

    QTest::newRow("viewer") << u"viewer"_s << u"Leser"_s << true << u"editor"_s;
    QTest::newRow("reviewer") << u"reviewer"_s << u"Prüfer"_s << true << u"editor"_s;
    // Role codes are matched regardless of letter case, so "Reviewer" still preselects Prüfer.
    QTest::newRow("other letter case") << u"Reviewer"_s << u"Prüfer"_s << true << u"editor"_s;
    // A code outside the known roles preselects the first entry, Besitzer.
    QTest::newRow("unknown code") << u"auditor"_s << u"Besitzer"_s << true << u"editor"_s;
    QTest::newRow("cancelled") << u"viewer"_s << u"Leser"_s << false << u"viewer"_s;
}

void TestTeamDialogs::changeRolePreselectsTheCurrentRole()
{
    QFETCH(QString, storedRole);
    QFETCH(QString, preselected);
    QFETCH(bool, confirm);
    QFETCH(QString, roleAfterwards);
    const TProject project = NewProject();
    const bool known = ProjectRoles().contains(storedRole);
    // Known codes go through the server. Other codes are first joined as viewer and then
    // overwritten directly in the database.
    Join(project, CAnna, known ? storedRole : u"viewer"_s);
    if (!known)
        StoreRole(project, CAnna, storedRole);
    Open(project, true, false, [&](QDialog &ADialog) {
        SelectMember(ADialog, CAnna);
        // Queued before the change-role click, because that click opens the second dialog while
        // the members dialog's callback is still running.
        TModalSeam::AnswerNextDialog([&](QDialog &AChange) {
            ShowAndWait(AChange);
            QCOMPARE(AChange.windowTitle(), u"Rolle ändern"_s);
            QCOMPARE(UnnamedControls(AChange), QStringList());
            QCOMPARE(ClippedControls(AChange), QStringList());
            QVERIFY(AChange.width() >= 360 && AChange.height() >= 170);
            QVERIFY(Find<QPushButton>(&AChange, u"btnOk"_s)->isDefault());
            QCOMPARE(Find<QLabel>(&AChange, u"lblUser"_s)->text(), u"Benutzer: Anna Arndt"_s);
            auto *roles = Find<QComboBox>(&AChange, u"cboNewRole"_s);
            // The role list in the change-role dialog must be at least 328 pixels wide.
            QVERIFY(roles->width() >= 328);
            QCOMPARE(Entries(roles), (QStringList{u"Besitzer"_s, u"Prüfer"_s, u"Bearbeiter"_s, u"Leser"_s}));
            QCOMPARE(roles->currentText(), preselected);
            Choose(roles, u"Bearbeiter"_s);
            Click(&AChange, confirm ? u"btnOk"_s : u"btnCancel"_s);
        });
        Click(&ADialog, u"btnChangeRole"_s);
        // The grid shows the new role only when OK confirmed the change.
        QCOMPARE(Rows(ADialog).contains(u"Anna Arndt | anna@example.org | Bearbeiter"_s), confirm);
    });
    QCOMPARE(ServerRole(project, CAnna), roleAfterwards);
}

void TestTeamDialogs::failedCallShowsTheServerReasonAndKeepsTheContent_data()
{
    QTest::addColumn<TFailingCall>("call");
    QTest::newRow("unknown address") << fcAddUnknown;
    QTest::newRow("member added again") << fcAddMemberAgain;
    QTest::newRow("last owner removed") << fcRemoveLastOwner;
    QTest::newRow("last owner demoted") << fcDemoteLastOwner;
    QTest::newRow("existing user created") << fcCreateExistingUser;
}

// The dialog's reason is the German text of what the server answers the same call.
void TestTeamDialogs::failedCallShowsTheServerReasonAndKeepsTheContent()
{
    QFETCH(TFailingCall, call);
    const TProject project = NewProject();
    Join(project, CAnna, u"viewer"_s);
    // A separate service repeats the dialog's call directly, so its GetLastError gives the code
    // the server returned for that call.
    THttpTeamService team(RemoteClientOf(*FAdmin));
    const int adminId = FUserIds.value(CAdminEmail);
    QString typed;
    QString reason;
    QStringList asked;
    Open(project, true, true, [&](QDialog &ADialog) {
        const QStringList before = Rows(ADialog);
        switch (call) {
        case fcAddUnknown:
        case fcAddMemberAgain:
            typed = call == fcAddUnknown ? u"niemand@example.org"_s : CAnna;
            EmailEdit(ADialog)->setText(typed);
            Click(&ADialog, u"btnAdd"_s);
            // The repeated add fails as well, with UserId 0.
            QCOMPARE(team.AddMember(project.Id, typed, u"editor"_s).UserId, 0);
            break;
        case fcRemoveLastOwner:
            SelectMember(ADialog, CAdminEmail);
            TModalSeam::AnswerNextConfirmation(true);
            Click(&ADialog, u"btnRemove"_s);
            // In the remove case the confirmation is recorded before the error, so it is expected
            // first.
            asked.append(
                u"confirmation: Soll \"admin\" (admin@example.org) wirklich aus dem Projekt entfernt werden?"_s);
            // Removing the only owner is refused by the server.
            QVERIFY(!team.RemoveMember(project.Id, adminId));
            break;
        case fcDemoteLastOwner:
            SelectMember(ADialog, CAdminEmail);
            TModalSeam::AnswerNextDialog([](QDialog &AChange) {
                Choose(Find<QComboBox>(&AChange, u"cboNewRole"_s), u"Leser"_s);
                Click(&AChange, u"btnOk"_s);
            });
            Click(&ADialog, u"btnChangeRole"_s);
            // Demoting the only owner to viewer is refused too, and UserId comes back as 0.
            QCOMPARE(team.UpdateMemberRole(project.Id, adminId, u"viewer"_s).UserId, 0);
            break;
        case fcCreateExistingUser:
            TModalSeam::AnswerNextDialog([](QDialog &ACreate) {
                FillCreateUserForm(ACreate, CBernd, u"Bernd Zwei"_s, CPassword, CPassword);
                Click(&ACreate, u"btnOk"_s);
            });
            Click(&ADialog, u"btnCreateUser"_s);
            // Creating a user with an address that already exists fails with Id 0.
            QCOMPARE(team.CreateUser(CBernd, u"Bernd Zwei"_s, CPassword, false).Id, 0);
            break;
        }
        // The service gives the server's code; the user reads its German text.
        reason = TeamErrorMessage(team.GetLastError());
        // The reason is printed if it contains an underscore.
        QVERIFY2(!reason.contains(u'_'), qPrintable(reason));
        QCOMPARE(Recorded(), asked + QStringList{u"error: "_s + reason});
        // After any failure the grid must stay as it was. The address field keeps what was typed,
        // which stays empty in the cases that typed nothing.
        QCOMPARE(Rows(ADialog), before);
        QCOMPARE(EmailEdit(ADialog)->text(), typed);
    });
    QVERIFY(!reason.isEmpty());
    // In every case the administrator is still the owner afterwards.
    QCOMPARE(ServerRole(project, CAdminEmail), u"owner"_s);
}

void TestTeamDialogs::createUserChecksTheInput_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("warning");

    // The checks run in this order: every field filled, then the minimum length of 8, then a match
    // between password and confirmation.
    const QString fill = u"Bitte alle Felder ausfüllen."_s;
    const QString tooShort = u"Das Passwort muss mindestens 8 Zeichen lang sein."_s;
    const QString mismatch = u"Die Passwörter stimmen nicht überein."_s;
    const QString email = u"neu@example.org"_s;
    const QString name = u"Nora Neu"_s;
    QTest::newRow("eight characters") << email << name << u"abcdefgh"_s << u"abcdefgh"_s << QString();
    QTest::newRow("seven characters") << email << name << u"abcdefg"_s << u"abcdefg"_s << tooShort;
    // The password is not trimmed, so eight blanks pass as eight characters.
    QTest::newRow("eight blanks") << email << name << u"        "_s << u"        "_s << QString();
    QTest::newRow("blanks around the password")
        << u"  neu@example.org\t"_s << u" Nora Neu  "_s << u" geheim-1 "_s << u" geheim-1 "_s << QString();
    // The confirmation must match exactly; case and trailing blanks count.
    QTest::newRow("confirmation differs in case")
        << email << name << u"abcdefgh"_s << u"abcdefgH"_s << mismatch;
    QTest::newRow("confirmation with a trailing blank")
        << email << name << u"abcdefgh"_s << u"abcdefgh "_s << mismatch;
    QTest::newRow("empty confirmation") << email << name << u"abcdefgh"_s << QString() << mismatch;
    QTest::newRow("blank address") << u"   "_s << name << u"abcdefgh"_s << u"abcdefgh"_s << fill;
    QTest::newRow("blank name") << email << u" \t"_s << u"abcdefgh"_s << u"abcdefgh"_s << fill;
    QTest::newRow("empty password") << email << name << QString() << QString() << fill;
    // The order of the checks: the empty name is reported before the short password.
    QTest::newRow("empty name and short password") << email << QString() << u"abc"_s << u"xyz"_s << fill;
    // A short password that also differs reports the length, because the length is checked before
    // the match.
    QTest::newRow("short password that differs") << email << name << u"abc"_s << u"xyz"_s << tooShort;
}

void TestTeamDialogs::createUserChecksTheInput()
{
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, warning);
    const bool accepted = warning.isEmpty();
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        FillCreateUserForm(ADialog, email, name, password, confirmation);
        // Ticked so that an accepted form must return IsAdmin true.
        Find<QCheckBox>(&ADialog, u"chkAdmin"_s)->setChecked(true);
        Click(&ADialog, u"btnOk"_s);
        QCOMPARE(MessageTexts(), accepted ? QStringList() : QStringList{warning});
        QCOMPARE(ADialog.result() == QDialog::Accepted, accepted);
        if (!accepted)
            Click(&ADialog, u"btnCancel"_s);
    });
    // Prefilled with values and IsAdmin true: a refused form must clear all fields and set IsAdmin
    // false, not leave them untouched.
    TCreateUserResult result{u"alt@example.org"_s, u"Alt"_s, u"altes-passwort"_s, true};
    QCOMPARE(TCreateUserForm::Execute(nullptr, result), accepted);
    // The address and name come back trimmed; the password comes back exactly as typed.
    QCOMPARE(result.Email, accepted ? email.trimmed() : QString());
    QCOMPARE(result.DisplayName, accepted ? name.trimmed() : QString());
    QCOMPARE(result.Password, accepted ? password : QString());
    QCOMPARE(result.IsAdmin, accepted);
}

void TestTeamDialogs::createUserFormIsNamedAndUnclipped()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ShowAndWait(ADialog);
        QCOMPARE(ADialog.windowTitle(), u"Neuen Benutzer anlegen"_s);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        // A fixed size of at least 460 by 320, with OK as the default button.
        QVERIFY(ADialog.width() >= 460 && ADialog.height() >= 320);
        QCOMPARE(ADialog.minimumSize(), ADialog.maximumSize());
        QVERIFY(Find<QPushButton>(&ADialog, u"btnOk"_s)->isDefault());
        QVERIFY(!Find<QLineEdit>(&ADialog, u"edtEmail"_s)->placeholderText().isEmpty());
        // Both password fields must hide their input.
        for (const QString &name : {u"edtPassword"_s, u"edtConfirmPassword"_s})
            QCOMPARE(Find<QLineEdit>(&ADialog, name)->echoMode(), QLineEdit::Password);
        const QStringList readingOrder{u"edtEmail"_s,           u"edtDisplayName"_s, u"edtPassword"_s,
                                       u"edtConfirmPassword"_s, u"chkAdmin"_s,       u"btnOk"_s,
                                       u"btnCancel"_s};
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        // Escape closes the form, and Execute returns false.
        QTest::keyClick(&ADialog, Qt::Key_Escape);
    });
    TCreateUserResult result;
    QVERIFY(!TCreateUserForm::Execute(nullptr, result));
}

void TestTeamDialogs::createdUserJoinsThePickerButNotTheProject()
{
    const TProject project = NewProject();
    // Blanks around the password belong to it: the new user signs in with them.
    const QString password = u" dora-geheim "_s;
    Open(project, true, true, [&](QDialog &ADialog) {
        const QStringList before = Rows(ADialog);
        TModalSeam::AnswerNextDialog([&](QDialog &ACreate) {
            // The blanks around the address and name are dropped: the message and the picker entry
            // show them trimmed.
            FillCreateUserForm(ACreate, u" dora@example.org"_s, u"Dora Dietz "_s, password, password);
            Click(&ACreate, u"btnOk"_s);
        });
        Click(&ADialog, u"btnCreateUser"_s);
        QCOMPARE(
            Recorded(),
            QStringList{
                u"information: Der Benutzer \"Dora Dietz\" wurde angelegt. Sie können ihn jetzt dem Projekt hinzufügen."_s});
        QVERIFY(Entries(Picker(ADialog)).contains(u"Dora Dietz <dora@example.org>"_s));
        // The new user is only offered in the picker, which stays on the manual entry; the grid
        // and the project's members stay unchanged.
        QCOMPARE(Picker(ADialog)->currentText(), CManualEntry);
        QCOMPARE(Rows(ADialog), before);
    });
    QVERIFY(!ServerEmails(project).contains(u"dora@example.org"_s));
    const TAppSettings dora = SignedInSettings(FServer.Url(), u"dora@example.org"_s, password);
    // Signing in with the blank-padded password yields a token, which shows that the password was
    // stored as typed.
    QVERIFY(!dora.AccessToken.isEmpty());
}

QTEST_MAIN(TestTeamDialogs)
#include "tst_teamdialogs.moc"
