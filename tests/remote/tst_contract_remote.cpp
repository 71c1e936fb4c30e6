// The repository contract on the remote back end: the remote repositories over the REST
// client against a real ismsd on loopback, plus what only server mode has: versions,
// roles, the model lock, the review workflow, notifications, the team service and a new
// login when the token runs out.

#include "ApiClient.h"
#include "DomainTexts.h"
#include "IsmsdProcess.h"
#include "RemoteSession.h"
#include "RepositoryContract.h"
#include "ReviewRules.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString AdminEmail = u"admin@example.de"_s;
const QString AdminPassword = u"Admin-Passwort 1"_s;
const QString MemberPassword = u"Mitglied-Passwort 1"_s;
const QString ReviewLocked =
    u"Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden."_s;

QVector<TNotification> OfProject(const QVector<TNotification> &ANotifications, int AProjectId)
{
    QVector<TNotification> matching;
    std::copy_if(
        ANotifications.cbegin(), ANotifications.cend(), std::back_inserter(matching),
        [AProjectId](const TNotification &ANotification) { return ANotification.ProjectId == AProjectId; });
    return matching;
}

} // namespace

class TRemoteContractTest : public TRepositoryContractTest
{
    Q_OBJECT

  protected:
    void OpenStore() override;
    void CloseStore() override;
    TCatalogRepositoryBase &Catalog() override { return FAdmin->Catalog; }
    TProjectRepositoryBase &Projects() override { return FAdmin->Projects; }
    TTargetObjectRepositoryBase &Targets() override { return FAdmin->Targets; }
    TMeasureRepositoryBase &Measures() override { return FAdmin->Measures; }
    // The server imports the uploaded file itself.
    TGrundschutzImportResult ImportFor(const QString &) override { return {}; }

  private Q_SLOTS:
    void defaultScopeIsFoundAgain();
    void versionConflicts();
    void rolesAreEnforced();
    void modelLock();
    void reviewWorkflow();
    void notifications();
    void teamService();
    void errorTextBelongsToTheLatestCall();
    void relogin_data();
    void relogin();

  private:
    // Makes the users of these roles members of the current project.
    void JoinProject(const QStringList &ARoles);
    TRemoteSession &As(const QString &ARole) { return *FSessions.value(ARole); }
    TRequirementAssessment NewAssessment(const QString &ANote) const;
    TMeasure NewMeasure(const QString &ATitle) const;
    // Workflow on, ISMS.1 required on the information domain, the reviewer assigned.
    void PrepareReview();

    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TRemoteSession> FAdmin;
    // By role code; "outsider" is never a member.
    QHash<QString, TServerUser> FUsers;
    QHash<QString, std::shared_ptr<TRemoteSession>> FSessions;
};

void TRemoteContractTest::OpenStore()
{
    QVERIFY(FDir.isValid());
    QString error;
    QVERIFY2(FServer.Start(FDir.filePath(u"ismsd.db"_s), AdminEmail, AdminPassword, {}, error),
             qPrintable(error));
    FAdmin = std::make_unique<TRemoteSession>(FServer.Url());
    QVERIFY2(FAdmin->Client.Login(AdminEmail, AdminPassword, error), qPrintable(error));

    const QHash<QString, QString> names{{u"editor"_s, u"Änne Bearbeiterin"_s},
                                        {u"reviewer"_s, u"Jörg Prüfer"_s},
                                        {u"viewer"_s, u"Öskar Leser"_s},
                                        {u"outsider"_s, u"Außen Stehender"_s}};
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        const TServerUser user =
            FAdmin->Team.CreateUser(name.key() + u"@example.de"_s, name.value(), MemberPassword, false);
        QVERIFY2(user.Id > 0, qPrintable(FAdmin->Team.GetLastError()));
        FUsers.insert(name.key(), user);
        auto session = std::make_shared<TRemoteSession>(FServer.Url());
        QVERIFY2(session->Client.Login(user.Email, MemberPassword, error), qPrintable(error));
        FSessions.insert(name.key(), session);
    }
}

void TRemoteContractTest::CloseStore()
{
    FSessions.clear();
    FAdmin.reset();
    FServer.Stop();
}

void TRemoteContractTest::JoinProject(const QStringList &ARoles)
{
    for (const QString &role : ARoles) {
        const TProjectMember member = FAdmin->Team.AddMember(FProject.Id, FUsers.value(role).Email, role);
        QVERIFY2(member.UserId == FUsers.value(role).Id, qPrintable(FAdmin->Team.GetLastError()));
    }
}

TRequirementAssessment TRemoteContractTest::NewAssessment(const QString &ANote) const
{
    TRequirementAssessment assessment;
    assessment.ProjectId = FProject.Id;
    assessment.TargetObjectId = FScope.Id;
    assessment.RequirementDbId = FRequirement.Id;
    assessment.Status = asPartial;
    assessment.Note = ANote;
    return assessment;
}

TMeasure TRemoteContractTest::NewMeasure(const QString &ATitle) const
{
    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FScope.Id;
    measure.RequirementDbId = FRequirement.Id;
    measure.Title = ATitle;
    return measure;
}

void TRemoteContractTest::PrepareReview()
{
    JoinProject({u"editor"_s, u"reviewer"_s});
    FProject.WorkflowEnabled = true;
    QVERIFY2(Projects().UpdateProject(FProject), qPrintable(Projects().GetLastError()));
    QVERIFY2(Targets().SaveApplicability({FProject.Id, FScope.Id, FBaustein.Id, apRequired}),
             qPrintable(Targets().GetLastError()));
    const TReviewSaveResult assigned =
        Targets().AssignReviewer(FProject.Id, FScope.Id, FBaustein.Id, FUsers.value(u"reviewer"_s).Id);
    QVERIFY2(assigned.Status == rssOk, qPrintable(Targets().GetLastError()));
    QCOMPARE(assigned.Review.AssignedReviewerId, FUsers.value(u"reviewer"_s).Id);
    QCOMPARE(assigned.Review.AssignedReviewerName, u"Jörg Prüfer"_s);
}

// --- server-only behaviour -----------------------------------------------------------------

void TRemoteContractTest::defaultScopeIsFoundAgain()
{
    QCOMPARE(FScope.ProtectionNeed, pnNormal);
    QCOMPARE(Targets().CreateDefaultScope(FProject.Id, u"Anderer Name"_s).Id, FScope.Id);
    QCOMPARE(Targets().LoadTargetObjects(FProject.Id).size(), 1);
}

// A save with the version read before someone else's save gets the other save back.
void TRemoteContractTest::versionConflicts()
{
    const TAssessmentSaveResult first = Projects().SaveAssessment(NewAssessment(u"erste Fassung"_s));
    QVERIFY2(first.Status == assOk, qPrintable(Projects().GetLastError()));
    TRequirementAssessment assessment = first.Assessment;
    assessment.Note = u"zweite Fassung – „Größe“"_s;
    const TAssessmentSaveResult second = Projects().SaveAssessment(assessment);
    QVERIFY2(second.Status == assOk, qPrintable(Projects().GetLastError()));
    QVERIFY(second.Assessment.Version > first.Assessment.Version);
    assessment.Note = u"dritte Fassung auf altem Stand"_s;
    const TAssessmentSaveResult stale = Projects().SaveAssessment(assessment);
    QCOMPARE(stale.Status, assVersionConflict);
    QCOMPARE(Fields(stale.Assessment), Fields(second.Assessment));

    const TMeasure created = Measures().CreateMeasure(NewMeasure(u"Härtung"_s));
    QVERIFY2(created.Id > 0, qPrintable(Measures().GetLastError()));
    TMeasure measure = created;
    measure.Title = u"Härtung – Stufe 2"_s;
    const TMeasureSaveResult updated = Measures().UpdateMeasure(measure);
    QVERIFY2(updated.Status == mssOk, qPrintable(Measures().GetLastError()));
    QVERIFY(updated.Measure.Version > created.Version);
    measure.Title = u"auf altem Stand"_s;
    const TMeasureSaveResult staleMeasure = Measures().UpdateMeasure(measure);
    QCOMPARE(staleMeasure.Status, mssVersionConflict);
    QCOMPARE(Fields(staleMeasure.Measure), Fields(updated.Measure));
}

void TRemoteContractTest::rolesAreEnforced()
{
    JoinProject({u"viewer"_s});
    const TMeasure measure = Measures().CreateMeasure(NewMeasure(u"Vom Besitzer"_s));
    QVERIFY2(measure.Id > 0, qPrintable(Measures().GetLastError()));

    TRemoteSession &viewer = As(u"viewer"_s);
    QCOMPARE(viewer.Targets.LoadTargetObjects(FProject.Id).size(), 1);
    QCOMPARE(viewer.Projects.SaveAssessment(NewAssessment(u"Leser"_s)).Status, assForbidden);
    QCOMPARE(viewer.Projects.GetLastError(), u"Keine Berechtigung zum Speichern."_s);
    QCOMPARE(viewer.Measures.UpdateMeasure(measure).Status, mssForbidden);
    QCOMPARE(viewer.Measures.GetLastError(), u"Keine Berechtigung zum Speichern."_s);
    QCOMPARE(viewer.Measures.CreateMeasure(NewMeasure(u"Leser"_s)).Id, 0);
    QCOMPARE(viewer.Measures.GetLastError(), u"forbidden"_s);
    QCOMPARE(viewer.Targets.CreateTargetObject(NewTarget(u"Leser"_s, totProcess, FScope.Id)).Id, 0);

    // Someone outside the project learns nothing about it, also through ids alone.
    TRemoteSession &outsider = As(u"outsider"_s);
    QVERIFY(outsider.Targets.LoadTargetObjects(FProject.Id).isEmpty());
    QVERIFY(!outsider.Targets.GetLastError().isEmpty());
    QVERIFY(!outsider.Measures.DeleteMeasure(measure.Id));
    QCOMPARE(outsider.Projects.LoadAssessment(FProject.Id, FScope.Id, FRequirement.Id).Id, 0);
    for (const TProject &project : outsider.Projects.LoadProjects())
        QVERIFY(project.Id != FProject.Id);
    QVERIFY(outsider.Team.ListUsers().isEmpty());
    QCOMPARE(outsider.Team.GetLastError(), u"forbidden"_s);
}

void TRemoteContractTest::modelLock()
{
    JoinProject({u"editor"_s});
    const TTargetObject application =
        Targets().CreateTargetObject(NewTarget(u"CRM"_s, totApplication, FScope.Id));
    QVERIFY2(application.Id > 0, qPrintable(Targets().GetLastError()));
    TTargetObject scope = FScope;
    scope.ModelLocked = true;
    QVERIFY2(Targets().UpdateTargetObject(scope), qPrintable(Targets().GetLastError()));

    TRemoteSession &editor = As(u"editor"_s);
    QCOMPARE(editor.Targets.CreateTargetObject(NewTarget(u"Neu"_s, totProcess, FScope.Id)).Id, 0);
    QCOMPARE(editor.Targets.GetLastError(), ModelLockedMessage());
    QVERIFY(!editor.Targets.SaveApplicability({FProject.Id, FScope.Id, FBaustein.Id, apRequired}));
    QCOMPARE(editor.Targets.GetLastError(), ModelLockedMessage());
    QVERIFY(!editor.Targets.DeleteTargetObject(application.Id));
    QCOMPARE(editor.Targets.GetLastError(), ModelLockedMessage());
    scope.Name = u"Vom Bearbeiter umbenannt"_s;
    QVERIFY(!editor.Targets.UpdateTargetObject(scope));
    QCOMPARE(editor.Targets.GetLastError(), ModelLockedMessage());

    // The lock is about the model only; the owner may still change it.
    QCOMPARE(editor.Projects.SaveAssessment(NewAssessment(u"trotz Sperre"_s)).Status, assOk);
    QVERIFY2(Targets().CreateTargetObject(NewTarget(u"Vom Besitzer"_s, totProcess, FScope.Id)).Id > 0,
             qPrintable(Targets().GetLastError()));
}

void TRemoteContractTest::reviewWorkflow()
{
    PrepareReview();
    if (QTest::currentTestFailed())
        return;
    const TMeasure measure = Measures().CreateMeasure(NewMeasure(u"Vor der Prüfung"_s));
    QVERIFY2(measure.Id > 0, qPrintable(Measures().GetLastError()));
    TRemoteSession &editor = As(u"editor"_s);
    TRemoteSession &reviewer = As(u"reviewer"_s);
    const int reviewerId = FUsers.value(u"reviewer"_s).Id;

    const TReviewSaveResult submitted =
        editor.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"submit"_s, QString(), {});
    QVERIFY2(submitted.Status == rssOk, qPrintable(editor.Targets.GetLastError()));
    QCOMPARE(submitted.Review.State, u"submitted"_s);
    QCOMPARE(submitted.Review.AssignedReviewerId, reviewerId);

    // Everything of the Baustein is locked while it is under review.
    QCOMPARE(editor.Projects.SaveAssessment(NewAssessment(u"gesperrt"_s)).Status, assReviewLocked);
    QCOMPARE(editor.Projects.GetLastError(), ReviewLocked);
    QCOMPARE(editor.Measures.UpdateMeasure(measure).Status, mssReviewLocked);
    QCOMPARE(editor.Measures.GetLastError(), ReviewLocked);
    QCOMPARE(editor.Measures.CreateMeasure(NewMeasure(u"gesperrt"_s)).Id, 0);
    QCOMPARE(editor.Measures.GetLastError(), ReviewLocked);
    QVERIFY(!editor.Measures.DeleteMeasure(measure.Id));
    QCOMPARE(editor.Measures.GetLastError(), ReviewLocked);
    QVERIFY(!editor.Targets.SaveDeviation(FProject.Id, FScope.Id, FBaustein.Id, u"gesperrt"_s));
    QCOMPARE(editor.Targets.GetLastError(), ReviewLocked);
    QVERIFY(!editor.Targets.SaveApplicability({FProject.Id, FScope.Id, FBaustein.Id, apPossible}));
    QCOMPARE(editor.Targets.GetLastError(), ReviewLocked);

    const QHash<int, TBausteinReview> reviews = editor.Targets.LoadReviews(FProject.Id, FScope.Id);
    QCOMPARE(reviews.keys(), QList<int>{FBaustein.Id});
    QCOMPARE(reviews.value(FBaustein.Id).State, u"submitted"_s);
    QCOMPARE(reviews.value(FBaustein.Id).AssignedReviewerName, u"Jörg Prüfer"_s);
    const QVector<TBausteinReview> projectReviews = editor.Targets.LoadProjectReviews(FProject.Id);
    QCOMPARE(projectReviews.size(), 1);
    QCOMPARE(projectReviews.first().TargetObjectId, FScope.Id);

    const TReviewSaveResult again =
        editor.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"submit"_s, QString(), {});
    QCOMPARE(again.Status, rssInvalid);
    QCOMPARE(editor.Targets.GetLastError(), ReviewErrorMessage(u"invalid_review_transition"_s));

    const TReviewSaveResult withoutNote =
        reviewer.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"return"_s, QString(), {});
    QCOMPARE(withoutNote.Status, rssNoteRequired);
    QCOMPARE(reviewer.Targets.GetLastError(), u"Bitte eine Begründung für die Rückgabe eintragen."_s);
    const QString note = u"Bitte „Größe“ prüfen – ß"_s;
    const TReviewSaveResult returned = reviewer.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id,
                                                                    u"return"_s, note, {FRequirement.Id});
    QVERIFY2(returned.Status == rssOk, qPrintable(reviewer.Targets.GetLastError()));
    QCOMPARE(returned.Review.State, u"returned"_s);
    QCOMPARE(returned.Review.ReviewNote, note);
    QCOMPARE(returned.Review.ReturnedRequirementIds, QVector<int>{FRequirement.Id});

    // A returned requirement is open for rework again.
    QCOMPARE(editor.Projects.SaveAssessment(NewAssessment(u"nachgebessert"_s)).Status, assOk);
    QCOMPARE(
        editor.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"submit"_s, QString(), {}).Status,
        rssOk);
    const TReviewSaveResult accepted =
        reviewer.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"accept"_s, QString(), {});
    QVERIFY2(accepted.Status == rssOk, qPrintable(reviewer.Targets.GetLastError()));
    QCOMPARE(accepted.Review.State, u"accepted"_s);

    QVector<TBausteinReviewEvent> history =
        editor.Targets.LoadReviewHistory(FProject.Id, FScope.Id, FBaustein.Id);
    std::sort(history.begin(), history.end(),
              [](const TBausteinReviewEvent &A, const TBausteinReviewEvent &B) { return A.Id < B.Id; });
    QStringList steps;
    for (const TBausteinReviewEvent &event : history) {
        steps.append(u"%1 %2>%3 %4"_s.arg(event.Action, event.FromState, event.ToState, event.ActorName));
        QVERIFY(IsValidDate(event.CreatedAt));
    }
    QCOMPARE(steps, (QStringList{u"submit in_progress>submitted Änne Bearbeiterin"_s,
                                 u"return submitted>returned Jörg Prüfer"_s,
                                 u"submit returned>submitted Änne Bearbeiterin"_s,
                                 u"accept submitted>accepted Jörg Prüfer"_s}));
    QCOMPARE(history.at(1).Note, note);
    QCOMPARE(history.at(1).ReturnedRequirementIds, QVector<int>{FRequirement.Id});
}

void TRemoteContractTest::notifications()
{
    PrepareReview();
    if (QTest::currentTestFailed())
        return;
    TRemoteSession &editor = As(u"editor"_s);
    TRemoteSession &reviewer = As(u"reviewer"_s);
    QCOMPARE(
        editor.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"submit"_s, QString(), {}).Status,
        rssOk);

    const QVector<TNotification> received = OfProject(reviewer.Notifications.List(), FProject.Id);
    QCOMPARE(received.size(), 1);
    const TNotification notice = received.first();
    QCOMPARE(notice.Kind, u"review_submitted"_s);
    QCOMPARE(notice.ProjectName, FProject.Name);
    QCOMPARE(notice.TargetObjectId, FScope.Id);
    QCOMPARE(notice.BausteinId, FBaustein.Id);
    QVERIFY(notice.Unread);
    QVERIFY(IsValidDate(notice.CreatedAt));
    QVERIFY(OfProject(editor.Notifications.List(), FProject.Id).isEmpty());

    QVERIFY2(reviewer.Notifications.MarkRead(notice.Id), qPrintable(reviewer.Notifications.GetLastError()));
    const TNotification read = OfProject(reviewer.Notifications.List(), FProject.Id).first();
    QVERIFY(!read.Unread);
    QVERIFY(IsValidDate(read.ReadAt));
    QVERIFY(!reviewer.Notifications.MarkRead(0));
    QVERIFY(!editor.Notifications.MarkRead(notice.Id));
    QVERIFY(!editor.Notifications.GetLastError().isEmpty());

    QCOMPARE(
        reviewer.Targets.ApplyReview(FProject.Id, FScope.Id, FBaustein.Id, u"return"_s, u"Nachbessern"_s, {})
            .Status,
        rssOk);
    const QVector<TNotification> returned = OfProject(editor.Notifications.List(), FProject.Id);
    QCOMPARE(returned.size(), 1);
    QCOMPARE(returned.first().Kind, u"review_returned"_s);
    QVERIFY2(editor.Notifications.MarkAllRead(), qPrintable(editor.Notifications.GetLastError()));
    for (const TNotification &notification : editor.Notifications.List())
        QVERIFY(!notification.Unread);
}

void TRemoteContractTest::teamService()
{
    TServerUser admin;
    QVERIFY2(FAdmin->Team.FetchCurrentUser(admin), qPrintable(FAdmin->Team.GetLastError()));
    QCOMPARE(admin.Email, AdminEmail);
    QVERIFY(admin.IsAdmin);
    TServerUser viewer;
    QVERIFY(As(u"viewer"_s).Team.FetchCurrentUser(viewer));
    QCOMPARE(viewer.DisplayName, u"Öskar Leser"_s);
    QVERIFY(!viewer.IsAdmin);

    // Address and name are trimmed, the password is taken as typed.
    const QString password = u" Pass wort 1 "_s;
    const TServerUser created =
        FAdmin->Team.CreateUser(u"  neu.nutzer@example.de "_s, u" Jürgen Neu "_s, password, false);
    QVERIFY2(created.Id > 0, qPrintable(FAdmin->Team.GetLastError()));
    QCOMPARE(created.Email, u"neu.nutzer@example.de"_s);
    QCOMPARE(created.DisplayName, u"Jürgen Neu"_s);
    TApiClient client(FServer.Url());
    QString error;
    QVERIFY2(client.Login(created.Email, password, error), qPrintable(error));
    QCOMPARE(FAdmin->Team.CreateUser(created.Email, u"Doppelt"_s, password, false).Id, 0);
    QVERIFY(!FAdmin->Team.GetLastError().isEmpty());
    const QVector<TServerUser> users = FAdmin->Team.ListUsers();
    QVERIFY(std::any_of(users.cbegin(), users.cend(), [&](const TServerUser &AUser) {
        return AUser.Id == created.Id && AUser.DisplayName == created.DisplayName;
    }));

    const TProjectMember added =
        FAdmin->Team.AddMember(FProject.Id, u"  neu.nutzer@example.de "_s, u"reviewer"_s);
    QCOMPARE(added.UserId, created.Id);
    QCOMPARE(added.Role, u"reviewer"_s);
    QCOMPARE(added.DisplayName, u"Jürgen Neu"_s);
    QCOMPARE(FAdmin->Team.AddMember(FProject.Id, created.Email, u"editor"_s).UserId, 0);
    QVERIFY(!FAdmin->Team.GetLastError().isEmpty());
    QCOMPARE(FAdmin->Team.AddMember(FProject.Id, u"niemand@example.de"_s, u"editor"_s).UserId, 0);

    QCOMPARE(FAdmin->Team.UpdateMemberRole(FProject.Id, created.Id, u"editor"_s).Role, u"editor"_s);
    QStringList members;
    for (const TProjectMember &member : FAdmin->Team.ListMembers(FProject.Id))
        members.append(member.Email + u' ' + member.Role);
    members.sort();
    QCOMPARE(members, (QStringList{AdminEmail + u" owner"_s, u"neu.nutzer@example.de editor"_s}));

    QVERIFY2(FAdmin->Team.RemoveMember(FProject.Id, created.Id), qPrintable(FAdmin->Team.GetLastError()));
    QCOMPARE(FAdmin->Team.ListMembers(FProject.Id).size(), 1);
    QVERIFY(!FAdmin->Team.RemoveMember(FProject.Id, created.Id));
}

// The error text speaks of the latest call on the shared client: a refused list gives its
// reason, and a success after it, also of another object, leaves no text, so that an empty
// list reads as empty and not as failed.
void TRemoteContractTest::errorTextBelongsToTheLatestCall()
{
    TRemoteSession &outsider = As(u"outsider"_s);
    QVERIFY(outsider.Team.ListUsers().isEmpty());
    QCOMPARE(outsider.Team.GetLastError(), u"forbidden"_s);
    TServerUser user;
    QVERIFY(outsider.Team.FetchCurrentUser(user));
    QCOMPARE(outsider.Team.GetLastError(), QString());
    (void)outsider.Projects.LoadProjects();
    QCOMPARE(outsider.Projects.GetLastError(), QString());
    (void)outsider.Notifications.List();
    QCOMPARE(outsider.Notifications.GetLastError(), QString());
}

// A token that runs out is renewed through the relogin handler, once, and the request is
// repeated; without a handler the load fails and says why.
void TRemoteContractTest::relogin_data()
{
    QTest::addColumn<bool>("clientKnowsExpiry");
    QTest::newRow("expired-before-sending") << true;
    QTest::newRow("rejected-by-server") << false;
}

void TRemoteContractTest::relogin()
{
    QFETCH(bool, clientKnowsExpiry);

    TIsmsdProcess server;
    QString error;
    const QString database =
        FDir.filePath(u"relogin-%1.db"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    // Two seconds count as expired for a client that knows it (it keeps a minute's margin);
    // the server-side case ages its token in the server's store instead of waiting.
    const QString tokenTtl = clientKnowsExpiry ? u"2"_s : u"600"_s;
    QVERIFY2(server.Start(database, AdminEmail, AdminPassword, {u"--token-ttl"_s, tokenTtl}, error),
             qPrintable(error));
    TRemoteSession session(server.Url());
    QVERIFY2(session.Client.Login(AdminEmail, AdminPassword, error), qPrintable(error));
    const TDateTime expiry = session.Client.GetTokenExpiresAt();
    QVERIFY(IsValidDate(expiry));
    session.Client.SetTokenExpiresAt(0);
    const TProject project =
        session.Projects.CreateProject(u"Kurzlebig – ä"_s, QString(), u"2023"_s, QString());
    QVERIFY2(project.Id > 0, qPrintable(session.Projects.GetLastError()));

    if (clientKnowsExpiry)
        session.Client.SetTokenExpiresAt(expiry);
    else
        QVERIFY2(server.ExpireAllTokens(error), qPrintable(error));
    QVERIFY(session.Projects.LoadProjects().isEmpty());
    QVERIFY(session.Client.GetLastAuthFailure());
    if (clientKnowsExpiry)
        QCOMPARE(session.Projects.GetLastError(), u"token_expired"_s);

    const QString staleToken = session.Client.GetAccessToken();
    int reloginCalls = 0;
    session.Client.SetReloginHandler([&] {
        ++reloginCalls;
        QString reloginError;
        return session.Client.Login(AdminEmail, AdminPassword, reloginError);
    });
    const QVector<TProject> projects = session.Projects.LoadProjects();
    QCOMPARE(reloginCalls, 1);
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.first().Name, project.Name);
    QVERIFY(session.Client.GetAccessToken() != staleToken);
}

QTEST_GUILESS_MAIN(TRemoteContractTest)
#include "tst_contract_remote.moc"
