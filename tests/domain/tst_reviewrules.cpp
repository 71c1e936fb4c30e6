#include "ReviewRules.h"

#include <QtTest>

namespace {

// Both ids differ from 0, so "assigned to someone else" cannot pass as "unassigned".
constexpr int OwnUserId = 7;
constexpr int OtherReviewerId = 12;

const QString InProgress = QStringLiteral("in_progress");
const QString Submitted = QStringLiteral("submitted");
const QString Returned = QStringLiteral("returned");
const QString Accepted = QStringLiteral("accepted");

} // namespace

class TestReviewRules : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void rolePredicates_data();
    void rolePredicates();
    void reviewActions_data();
    void reviewActions();
    void editability_data();
    void editability();
    void roleAndActionLabels_data();
    void roleAndActionLabels();
    void visibility_data();
    void visibility();
    void reviewStates_data();
    void reviewStates();
    void defaultReview();
    void reviewLockMessage_data();
    void reviewLockMessage();
    void reviewErrorMessage_data();
    void reviewErrorMessage();
    void otherMessages();
    void saveResults();
};

void TestReviewRules::rolePredicates_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("serverMode");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canReview");
    QTest::addColumn<bool>("canToggleLock");
    QTest::addColumn<bool>("canChangeUnlocked");
    QTest::addColumn<bool>("canChangeLocked");

    QTest::newRow("server-owner") << QStringLiteral("owner") << true << true << true << true << true << true;
    QTest::newRow("server-editor") << QStringLiteral("editor") << true << true << false << false << true
                                   << false;
    QTest::newRow("server-reviewer") << QStringLiteral("reviewer") << true << false << true << false << false
                                     << false;
    QTest::newRow("server-viewer") << QStringLiteral("viewer") << true << false << false << false << false
                                   << false;
    QTest::newRow("server-codes-are-case-sensitive")
        << QStringLiteral("Owner") << true << false << false << false << false << false;
    // In local mode the model lock restricts nobody, whatever the role text says.
    QTest::newRow("local-owner") << QStringLiteral("owner") << false << true << true << true << true << true;
    QTest::newRow("local-viewer") << QStringLiteral("viewer") << false << false << false << true << true
                                  << true;
    QTest::newRow("local-empty-role") << QString() << false << false << false << true << true << true;
}

void TestReviewRules::rolePredicates()
{
    QFETCH(QString, role);
    QFETCH(bool, serverMode);
    QFETCH(bool, canEdit);
    QFETCH(bool, canReview);
    QFETCH(bool, canToggleLock);
    QFETCH(bool, canChangeUnlocked);
    QFETCH(bool, canChangeLocked);

    QCOMPARE(CanEditRole(role), canEdit);
    QCOMPARE(CanReviewRole(role), canReview);
    QCOMPARE(CanToggleModelLock(role, serverMode), canToggleLock);
    QCOMPARE(CanChangeTargetModel(false, role, serverMode), canChangeUnlocked);
    QCOMPARE(CanChangeTargetModel(true, role, serverMode), canChangeLocked);
}

void TestReviewRules::reviewActions_data()
{
    QTest::addColumn<bool>("workflow");
    QTest::addColumn<bool>("inherited");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("assignedReviewer");
    QTest::addColumn<bool>("submit");
    QTest::addColumn<bool>("returnIt");
    QTest::addColumn<bool>("accept");

    const QString Owner = QStringLiteral("owner");
    const QString Editor = QStringLiteral("editor");
    const QString Reviewer = QStringLiteral("reviewer");
    const QString Viewer = QStringLiteral("viewer");

    QTest::newRow("in-progress-owner") << true << false << InProgress << Owner << 0 << true << false << false;
    QTest::newRow("in-progress-editor")
        << true << false << InProgress << Editor << 0 << true << false << false;
    QTest::newRow("in-progress-reviewer")
        << true << false << InProgress << Reviewer << 0 << false << false << false;
    QTest::newRow("in-progress-viewer")
        << true << false << InProgress << Viewer << 0 << false << false << false;

    QTest::newRow("submitted-editor") << true << false << Submitted << Editor << 0 << false << false << false;
    QTest::newRow("submitted-reviewer-unassigned")
        << true << false << Submitted << Reviewer << 0 << false << true << true;
    QTest::newRow("submitted-reviewer-assigned-self")
        << true << false << Submitted << Reviewer << OwnUserId << false << true << true;
    QTest::newRow("submitted-reviewer-assigned-other")
        << true << false << Submitted << Reviewer << OtherReviewerId << false << false << false;
    QTest::newRow("submitted-owner-overrides-assignment")
        << true << false << Submitted << Owner << OtherReviewerId << false << true << true;
    QTest::newRow("submitted-viewer") << true << false << Submitted << Viewer << 0 << false << false << false;

    QTest::newRow("returned-editor") << true << false << Returned << Editor << 0 << true << false << false;
    QTest::newRow("returned-reviewer")
        << true << false << Returned << Reviewer << 0 << false << false << false;

    QTest::newRow("accepted-owner-returns-only")
        << true << false << Accepted << Owner << 0 << false << true << false;
    QTest::newRow("accepted-reviewer-assigned-other")
        << true << false << Accepted << Reviewer << OtherReviewerId << false << false << false;
    QTest::newRow("accepted-editor") << true << false << Accepted << Editor << 0 << false << false << false;

    QTest::newRow("inherited-in-progress")
        << true << true << InProgress << Owner << 0 << false << false << false;
    QTest::newRow("inherited-submitted")
        << true << true << Submitted << Owner << 0 << false << false << false;
    QTest::newRow("workflow-off-in-progress")
        << false << false << InProgress << Owner << 0 << false << false << false;
    QTest::newRow("workflow-off-submitted")
        << false << false << Submitted << Owner << 0 << false << false << false;
    QTest::newRow("workflow-off-returned")
        << false << false << Returned << Editor << 0 << false << false << false;
}

void TestReviewRules::reviewActions()
{
    QFETCH(bool, workflow);
    QFETCH(bool, inherited);
    QFETCH(QString, state);
    QFETCH(QString, role);
    QFETCH(int, assignedReviewer);
    QFETCH(bool, submit);
    QFETCH(bool, returnIt);
    QFETCH(bool, accept);

    QCOMPARE(CanSubmitReview(workflow, inherited, state, role), submit);
    QCOMPARE(CanReturnReview(workflow, inherited, state, role, assignedReviewer, OwnUserId), returnIt);
    QCOMPARE(CanAcceptReview(workflow, inherited, state, role, assignedReviewer, OwnUserId), accept);
}

void TestReviewRules::editability_data()
{
    QTest::addColumn<bool>("workflow");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QVector<int>>("returnedIds");
    QTest::addColumn<int>("requirementId");
    QTest::addColumn<bool>("stateEditable");
    QTest::addColumn<bool>("requirementEditable");
    QTest::addColumn<bool>("bausteinEditable");

    const QVector<int> None;
    const QVector<int> FourAndNine{4, 9};

    QTest::newRow("off-submitted") << false << Submitted << None << 5 << true << true << true;
    QTest::newRow("off-accepted") << false << Accepted << None << 5 << true << true << true;
    QTest::newRow("off-returned-with-list") << false << Returned << FourAndNine << 5 << true << true << true;

    QTest::newRow("in-progress") << true << InProgress << None << 5 << true << true << true;
    QTest::newRow("unknown-state-counts-as-work")
        << true << QStringLiteral("draft") << None << 5 << true << true << true;
    QTest::newRow("submitted") << true << Submitted << None << 5 << false << false << false;
    QTest::newRow("accepted") << true << Accepted << None << 5 << false << false << false;
    QTest::newRow("returned-whole-baustein") << true << Returned << None << 5 << true << true << true;
    QTest::newRow("returned-listed-requirement")
        << true << Returned << FourAndNine << 9 << true << true << false;
    QTest::newRow("returned-unlisted-requirement")
        << true << Returned << FourAndNine << 5 << true << false << false;
    QTest::newRow("returned-no-requirement")
        << true << Returned << QVector<int>{0} << 0 << true << false << false;
}

void TestReviewRules::editability()
{
    QFETCH(bool, workflow);
    QFETCH(QString, state);
    QFETCH(QVector<int>, returnedIds);
    QFETCH(int, requirementId);
    QFETCH(bool, stateEditable);
    QFETCH(bool, requirementEditable);
    QFETCH(bool, bausteinEditable);

    QCOMPARE(IsReviewStateEditable(workflow, state), stateEditable);
    QCOMPARE(CanEditRequirementInReview(workflow, state, returnedIds, requirementId), requirementEditable);
    QCOMPARE(CanEditBausteinInReview(workflow, state, returnedIds), bausteinEditable);
}

void TestReviewRules::roleAndActionLabels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("notification");

    QTest::newRow("owner") << QStringLiteral("owner") << QStringLiteral("Besitzer") << QStringLiteral("owner")
                           << QStringLiteral("owner");
    QTest::newRow("editor") << QStringLiteral("editor") << QStringLiteral("Bearbeiter")
                            << QStringLiteral("editor") << QStringLiteral("editor");
    QTest::newRow("reviewer") << QStringLiteral("reviewer") << QStringLiteral("Prüfer")
                              << QStringLiteral("reviewer") << QStringLiteral("reviewer");
    QTest::newRow("viewer") << QStringLiteral("viewer") << QStringLiteral("Leser") << QStringLiteral("viewer")
                            << QStringLiteral("viewer");
    QTest::newRow("unknown-passes-through") << QStringLiteral("admin") << QStringLiteral("admin")
                                            << QStringLiteral("admin") << QStringLiteral("admin");
    QTest::newRow("case-sensitive") << QStringLiteral("Owner") << QStringLiteral("Owner")
                                    << QStringLiteral("Owner") << QStringLiteral("Owner");
    QTest::newRow("submit") << QStringLiteral("submit") << QStringLiteral("submit")
                            << QStringLiteral("Eingereicht") << QStringLiteral("submit");
    QTest::newRow("return") << QStringLiteral("return") << QStringLiteral("return")
                            << QStringLiteral("Zurückgegeben") << QStringLiteral("return");
    QTest::newRow("accept") << QStringLiteral("accept") << QStringLiteral("accept")
                            << QStringLiteral("Abgenommen") << QStringLiteral("accept");
    QTest::newRow("review_submitted")
        << QStringLiteral("review_submitted") << QStringLiteral("review_submitted")
        << QStringLiteral("review_submitted") << QStringLiteral("Zur Prüfung");
    QTest::newRow("review_returned") << QStringLiteral("review_returned") << QStringLiteral("review_returned")
                                     << QStringLiteral("review_returned") << QStringLiteral("Zurückgegeben");
    QTest::newRow("review_accepted") << QStringLiteral("review_accepted") << QStringLiteral("review_accepted")
                                     << QStringLiteral("review_accepted") << QStringLiteral("Abgenommen");
}

void TestReviewRules::roleAndActionLabels()
{
    QFETCH(QString, code);
    QFETCH(QString, role);
    QFETCH(QString, action);
    QFETCH(QString, notification);

    QCOMPARE(RoleToText(code), role);
    QCOMPARE(ReviewActionToText(code), action);
    QCOMPARE(NotificationKindToText(code), notification);
}

void TestReviewRules::visibility_data()
{
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("label");

    QTest::newRow("public") << QStringLiteral("public") << QStringLiteral("public")
                            << QStringLiteral("Öffentlich");
    QTest::newRow("upper-case-with-blanks")
        << QStringLiteral(" \tPUBLIC\r\n") << QStringLiteral("public") << QStringLiteral("Öffentlich");
    QTest::newRow("private") << QStringLiteral("private") << QStringLiteral("private")
                             << QStringLiteral("Privat");
    QTest::newRow("empty") << QString() << QStringLiteral("private") << QStringLiteral("Privat");
    QTest::newRow("unknown") << QStringLiteral("internal") << QStringLiteral("private")
                             << QStringLiteral("Privat");
    QTest::newRow("inner-blank") << QStringLiteral("pub lic") << QStringLiteral("private")
                                 << QStringLiteral("Privat");
}

void TestReviewRules::visibility()
{
    QFETCH(QString, visibility);
    QFETCH(QString, normalized);
    QFETCH(QString, label);

    QCOMPARE(NormalizeVisibility(visibility), normalized);
    QCOMPARE(VisibilityToText(visibility), label);
    TProject Project;
    Project.Visibility = visibility;
    QCOMPARE(IsPublicProject(Project), normalized == QStringLiteral("public"));
}

void TestReviewRules::reviewStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("label");

    QTest::newRow("in_progress") << InProgress << InProgress << QStringLiteral("In Bearbeitung");
    QTest::newRow("submitted") << Submitted << Submitted << QStringLiteral("Zur Prüfung");
    QTest::newRow("returned-trimmed")
        << QStringLiteral("  returned\n") << Returned << QStringLiteral("Zurückgegeben");
    QTest::newRow("accepted") << Accepted << Accepted << QStringLiteral("Abgenommen");
    QTest::newRow("capital-is-unknown")
        << QStringLiteral("Submitted") << InProgress << QStringLiteral("In Bearbeitung");
    QTest::newRow("empty") << QString() << InProgress << QStringLiteral("In Bearbeitung");
}

void TestReviewRules::reviewStates()
{
    QFETCH(QString, state);
    QFETCH(QString, normalized);
    QFETCH(QString, label);

    QCOMPARE(NormalizeReviewState(state), normalized);
    QCOMPARE(ReviewStateToText(state), label);
}

void TestReviewRules::defaultReview()
{
    const TBausteinReview Review = DefaultBausteinReview(3, 4, 5);
    QCOMPARE(Review.ProjectId, 3);
    QCOMPARE(Review.TargetObjectId, 4);
    QCOMPARE(Review.BausteinId, 5);
    QCOMPARE(Review.State, InProgress);
    QVERIFY(Review.ReviewNote.isEmpty());
    QVERIFY(Review.ReturnedRequirementIds.isEmpty());
    QCOMPARE(Review.AssignedReviewerId, 0);
    QVERIFY(Review.AssignedReviewerName.isEmpty());

    // The order of the role choices in the member dialogs.
    QCOMPARE(ProjectRoles(), (QStringList{QStringLiteral("owner"), QStringLiteral("reviewer"),
                                          QStringLiteral("editor"), QStringLiteral("viewer")}));
}

void TestReviewRules::reviewLockMessage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");

    const QString Generic =
        QStringLiteral("Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden.");
    QTest::newRow("accepted") << Accepted
                              << QStringLiteral(
                                     "Dieser Baustein ist abgenommen und kann nicht geändert werden.");
    QTest::newRow("submitted-trimmed")
        << QStringLiteral(" submitted ")
        << QStringLiteral("Dieser Baustein ist zur Prüfung eingereicht und kann nicht geändert werden.");
    QTest::newRow("returned") << Returned
                              << QStringLiteral(
                                     "Nur die zurückgegebenen Anforderungen können bearbeitet werden.");
    QTest::newRow("in_progress") << InProgress << Generic;
    QTest::newRow("empty") << QString() << Generic;
}

void TestReviewRules::reviewLockMessage()
{
    QFETCH(QString, state);
    QFETCH(QString, message);
    QCOMPARE(ReviewLockMessage(state), message);
}

void TestReviewRules::reviewErrorMessage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("review_locked") << QStringLiteral("review_locked") << ReviewLockMessage(QString());
    QTest::newRow("review_note_required")
        << QStringLiteral("review_note_required")
        << QStringLiteral("Bitte eine Begründung für die Rückgabe eintragen.");
    QTest::newRow("invalid_returned_requirements")
        << QStringLiteral("invalid_returned_requirements")
        << QStringLiteral("Bitte nur Anforderungen dieses Bausteins zurückgeben.");
    QTest::newRow("invalid_review_transition")
        << QStringLiteral("invalid_review_transition")
        << QStringLiteral("Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich.");
    QTest::newRow("workflow_disabled")
        << QStringLiteral("workflow_disabled")
        << QStringLiteral("Der Prüfkreislauf ist für dieses Projekt ausgeschaltet.");
    QTest::newRow("baustein_not_applicable")
        << QStringLiteral("baustein_not_applicable")
        << QStringLiteral("Nur eigene, anwendbare Bausteine können eingereicht werden.");
    QTest::newRow("forbidden") << QStringLiteral("forbidden")
                               << QStringLiteral("Dafür fehlt die Berechtigung.");
    QTest::newRow("invalid_reviewer")
        << QStringLiteral("invalid_reviewer")
        << QStringLiteral("Bitte einen Prüfer oder Besitzer des Projekts zuweisen.");
    const QString Fallback = QStringLiteral("Laufzettel konnte nicht gespeichert werden.");
    QTest::newRow("unknown") << QStringLiteral("model_locked") << Fallback;
    QTest::newRow("case-sensitive") << QStringLiteral("Forbidden") << Fallback;
    QTest::newRow("empty") << QString() << Fallback;
}

void TestReviewRules::reviewErrorMessage()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QCOMPARE(ReviewErrorMessage(code), message);
}

void TestReviewRules::otherMessages()
{
    QCOMPARE(ModelLockedMessage(),
             QStringLiteral("Das Modell dieses Zielobjekts ist festgezogen. Nur der Besitzer "
                            "kann Struktur und Bausteinauswahl ändern."));
    QCOMPARE(ReviewActionMessage(QStringLiteral("submit")),
             QStringLiteral("Baustein zur Prüfung eingereicht."));
    QCOMPARE(ReviewActionMessage(QStringLiteral("return")), QStringLiteral("Baustein zurückgegeben."));
    QCOMPARE(ReviewActionMessage(QStringLiteral("accept")), QStringLiteral("Baustein abgenommen."));
    QCOMPARE(ReviewActionMessage(QStringLiteral("assign")), QStringLiteral("Laufzettel gespeichert."));
}

void TestReviewRules::saveResults()
{
    TRequirementAssessment Assessment;
    Assessment.Id = 5;
    Assessment.Note = QStringLiteral("geprüft");
    Assessment.Version = 3;
    QCOMPARE(MakeAssessmentSaveResult(assOk, Assessment).Assessment.Note, Assessment.Note);
    const TAssessmentSaveResult Locked = MakeAssessmentSaveResult(assReviewLocked, Assessment);
    QCOMPARE(Locked.Status, assReviewLocked);
    QCOMPARE(Locked.Assessment.Id, 0);
    QVERIFY(Locked.Assessment.Note.isEmpty());
    QCOMPARE(Locked.Assessment.Version, 0);

    TMeasure Measure;
    Measure.Id = 8;
    Measure.Title = QStringLiteral("Patchen");
    QCOMPARE(MakeMeasureSaveResult(mssOk, Measure).Measure.Title, Measure.Title);
    const TMeasureSaveResult Forbidden = MakeMeasureSaveResult(mssForbidden, Measure);
    QCOMPARE(Forbidden.Status, mssForbidden);
    QCOMPARE(Forbidden.Measure.Id, 0);
    QVERIFY(Forbidden.Measure.Title.isEmpty());

    const TBausteinReview Review = DefaultBausteinReview(1, 2, 3);
    QCOMPARE(MakeReviewSaveResult(rssOk, Review).Review.State, InProgress);
    const TReviewSaveResult NoteRequired = MakeReviewSaveResult(rssNoteRequired, Review);
    QCOMPARE(NoteRequired.Status, rssNoteRequired);
    QCOMPARE(NoteRequired.Review.BausteinId, 0);
    QVERIFY(NoteRequired.Review.State.isEmpty());
}

QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_reviewrules.moc"
