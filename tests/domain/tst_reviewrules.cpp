#include "ReviewRules.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both ids differ from 0, so "assigned to someone else" cannot pass as "unassigned".
constexpr int OwnUserId = 7;
constexpr int OtherReviewerId = 12;

const QString InProgress = u"in_progress"_s;
const QString Submitted = u"submitted"_s;
const QString Returned = u"returned"_s;
const QString Accepted = u"accepted"_s;

} // namespace

Q_DECLARE_METATYPE(TProjectRole)

class TestReviewRules : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void roleCodes_data();
    void roleCodes();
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

// Roles are read ignoring case and surrounding blanks, wherever they came from.
void TestReviewRules::roleCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TProjectRole>("role");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");

    QTest::newRow("owner") << u"owner"_s << prOwner << u"owner"_s << u"Besitzer"_s;
    QTest::newRow("editor") << u"editor"_s << prEditor << u"editor"_s << u"Bearbeiter"_s;
    QTest::newRow("reviewer") << u"reviewer"_s << prReviewer << u"reviewer"_s << u"Prüfer"_s;
    QTest::newRow("viewer") << u"viewer"_s << prViewer << u"viewer"_s << u"Leser"_s;
    QTest::newRow("capital-letter") << u"Owner"_s << prOwner << u"owner"_s << u"Besitzer"_s;
    QTest::newRow("upper-case-with-blanks") << u" REVIEWER\t"_s << prReviewer << u"reviewer"_s << u"Prüfer"_s;
    QTest::newRow("mixed-case") << u"eDiToR"_s << prEditor << u"editor"_s << u"Bearbeiter"_s;
    QTest::newRow("unknown-passes-through") << u"Admin"_s << prUnknown << u"Admin"_s << u"Admin"_s;
    QTest::newRow("blank-inside") << u"own er"_s << prUnknown << u"own er"_s << u"own er"_s;
    QTest::newRow("empty") << QString() << prUnknown << QString() << QString();
}

void TestReviewRules::roleCodes()
{
    QFETCH(QString, text);
    QFETCH(TProjectRole, role);
    QFETCH(QString, code);
    QFETCH(QString, label);

    QCOMPARE(ParseProjectRole(text), role);
    QCOMPARE(NormalizeProjectRole(text), code);
    QCOMPARE(RoleToText(text), label);
    if (role != prUnknown)
        QCOMPARE(ProjectRoleCode(role), code);
}

void TestReviewRules::rolePredicates_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("serverMode");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canReview");
    QTest::addColumn<bool>("canToggleLock");
    QTest::addColumn<bool>("canChangeUnlocked");
    QTest::addColumn<bool>("canChangeLocked");

    QTest::newRow("server-owner") << u"owner"_s << true << true << true << true << true << true;
    QTest::newRow("server-editor") << u"editor"_s << true << true << false << false << true << false;
    QTest::newRow("server-reviewer") << u"reviewer"_s << true << false << true << false << false << false;
    QTest::newRow("server-viewer") << u"viewer"_s << true << false << false << false << false << false;
    QTest::newRow("server-owner-in-other-case") << u"Owner"_s << true << true << true << true << true << true;
    QTest::newRow("server-editor-in-other-case")
        << u" EDITOR "_s << true << true << false << false << true << false;
    QTest::newRow("server-reviewer-in-other-case")
        << u"Reviewer"_s << true << false << true << false << false << false;
    QTest::newRow("server-unknown-role") << u"admin"_s << true << false << false << false << false << false;
    // In local mode the model lock restricts nobody, whatever the role text says.
    QTest::newRow("local-owner") << u"owner"_s << false << true << true << true << true << true;
    QTest::newRow("local-viewer") << u"viewer"_s << false << false << false << true << true << true;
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

    const QString owner = u"owner"_s;
    const QString editor = u"editor"_s;
    const QString reviewer = u"reviewer"_s;
    const QString viewer = u"viewer"_s;

    QTest::newRow("in-progress-owner") << true << false << InProgress << owner << 0 << true << false << false;
    QTest::newRow("in-progress-editor")
        << true << false << InProgress << editor << 0 << true << false << false;
    QTest::newRow("in-progress-reviewer")
        << true << false << InProgress << reviewer << 0 << false << false << false;
    QTest::newRow("in-progress-viewer")
        << true << false << InProgress << viewer << 0 << false << false << false;

    QTest::newRow("submitted-editor") << true << false << Submitted << editor << 0 << false << false << false;
    QTest::newRow("submitted-reviewer-unassigned")
        << true << false << Submitted << reviewer << 0 << false << true << true;
    QTest::newRow("submitted-reviewer-assigned-self")
        << true << false << Submitted << reviewer << OwnUserId << false << true << true;
    QTest::newRow("submitted-reviewer-assigned-other")
        << true << false << Submitted << reviewer << OtherReviewerId << false << false << false;
    QTest::newRow("submitted-owner-overrides-assignment")
        << true << false << Submitted << owner << OtherReviewerId << false << true << true;
    QTest::newRow("submitted-owner-in-other-case-overrides-assignment")
        << true << false << Submitted << u"OWNER"_s << OtherReviewerId << false << true << true;
    QTest::newRow("submitted-viewer") << true << false << Submitted << viewer << 0 << false << false << false;

    QTest::newRow("returned-editor") << true << false << Returned << editor << 0 << true << false << false;
    QTest::newRow("returned-reviewer")
        << true << false << Returned << reviewer << 0 << false << false << false;

    QTest::newRow("accepted-owner-returns-only")
        << true << false << Accepted << owner << 0 << false << true << false;
    QTest::newRow("accepted-reviewer-assigned-other")
        << true << false << Accepted << reviewer << OtherReviewerId << false << false << false;
    QTest::newRow("accepted-editor") << true << false << Accepted << editor << 0 << false << false << false;

    QTest::newRow("inherited-in-progress")
        << true << true << InProgress << owner << 0 << false << false << false;
    QTest::newRow("inherited-submitted")
        << true << true << Submitted << owner << 0 << false << false << false;
    QTest::newRow("workflow-off-in-progress")
        << false << false << InProgress << owner << 0 << false << false << false;
    QTest::newRow("workflow-off-submitted")
        << false << false << Submitted << owner << 0 << false << false << false;
    QTest::newRow("workflow-off-returned")
        << false << false << Returned << editor << 0 << false << false << false;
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

    const QVector<int> none;
    const QVector<int> fourAndNine{4, 9};

    QTest::newRow("off-submitted") << false << Submitted << none << 5 << true << true << true;
    QTest::newRow("off-accepted") << false << Accepted << none << 5 << true << true << true;
    QTest::newRow("off-returned-with-list") << false << Returned << fourAndNine << 5 << true << true << true;

    QTest::newRow("in-progress") << true << InProgress << none << 5 << true << true << true;
    QTest::newRow("unknown-state-counts-as-work") << true << u"draft"_s << none << 5 << true << true << true;
    QTest::newRow("submitted") << true << Submitted << none << 5 << false << false << false;
    QTest::newRow("accepted") << true << Accepted << none << 5 << false << false << false;
    QTest::newRow("returned-whole-baustein") << true << Returned << none << 5 << true << true << true;
    QTest::newRow("returned-listed-requirement")
        << true << Returned << fourAndNine << 9 << true << true << false;
    QTest::newRow("returned-unlisted-requirement")
        << true << Returned << fourAndNine << 5 << true << false << false;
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

    QTest::newRow("owner") << u"owner"_s << u"Besitzer"_s << u"owner"_s << u"owner"_s;
    QTest::newRow("editor") << u"editor"_s << u"Bearbeiter"_s << u"editor"_s << u"editor"_s;
    QTest::newRow("reviewer") << u"reviewer"_s << u"Prüfer"_s << u"reviewer"_s << u"reviewer"_s;
    QTest::newRow("viewer") << u"viewer"_s << u"Leser"_s << u"viewer"_s << u"viewer"_s;
    QTest::newRow("unknown-passes-through") << u"admin"_s << u"admin"_s << u"admin"_s << u"admin"_s;
    QTest::newRow("role-in-other-case") << u"Owner"_s << u"Besitzer"_s << u"Owner"_s << u"Owner"_s;
    QTest::newRow("submit") << u"submit"_s << u"submit"_s << u"Eingereicht"_s << u"submit"_s;
    QTest::newRow("return") << u"return"_s << u"return"_s << u"Zurückgegeben"_s << u"return"_s;
    QTest::newRow("accept") << u"accept"_s << u"accept"_s << u"Abgenommen"_s << u"accept"_s;
    QTest::newRow("review_submitted")
        << u"review_submitted"_s << u"review_submitted"_s << u"review_submitted"_s << u"Zur Prüfung"_s;
    QTest::newRow("review_returned") << u"review_returned"_s << u"review_returned"_s << u"review_returned"_s
                                     << u"Zurückgegeben"_s;
    QTest::newRow("review_accepted") << u"review_accepted"_s << u"review_accepted"_s << u"review_accepted"_s
                                     << u"Abgenommen"_s;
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

    QTest::newRow("public") << u"public"_s << u"public"_s << u"Öffentlich"_s;
    QTest::newRow("upper-case-with-blanks") << u" \tPUBLIC\r\n"_s << u"public"_s << u"Öffentlich"_s;
    QTest::newRow("private") << u"private"_s << u"private"_s << u"Privat"_s;
    QTest::newRow("empty") << QString() << u"private"_s << u"Privat"_s;
    QTest::newRow("unknown") << u"internal"_s << u"private"_s << u"Privat"_s;
    QTest::newRow("inner-blank") << u"pub lic"_s << u"private"_s << u"Privat"_s;
}

void TestReviewRules::visibility()
{
    QFETCH(QString, visibility);
    QFETCH(QString, normalized);
    QFETCH(QString, label);

    QCOMPARE(NormalizeVisibility(visibility), normalized);
    QCOMPARE(VisibilityToText(visibility), label);
    TProject project;
    project.Visibility = visibility;
    QCOMPARE(IsPublicProject(project), normalized == u"public"_s);
}

void TestReviewRules::reviewStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("label");

    QTest::newRow("in_progress") << InProgress << InProgress << u"In Bearbeitung"_s;
    QTest::newRow("submitted") << Submitted << Submitted << u"Zur Prüfung"_s;
    QTest::newRow("returned-trimmed") << u"  returned\n"_s << Returned << u"Zurückgegeben"_s;
    QTest::newRow("accepted") << Accepted << Accepted << u"Abgenommen"_s;
    QTest::newRow("capital-is-unknown") << u"Submitted"_s << InProgress << u"In Bearbeitung"_s;
    QTest::newRow("empty") << QString() << InProgress << u"In Bearbeitung"_s;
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
    const TBausteinReview review = DefaultBausteinReview(3, 4, 5);
    QCOMPARE(review.ProjectId, 3);
    QCOMPARE(review.TargetObjectId, 4);
    QCOMPARE(review.BausteinId, 5);
    QCOMPARE(review.State, InProgress);
    QVERIFY(review.ReviewNote.isEmpty());
    QVERIFY(review.ReturnedRequirementIds.isEmpty());
    QCOMPARE(review.AssignedReviewerId, 0);
    QVERIFY(review.AssignedReviewerName.isEmpty());

    // The order of the role choices in the member dialogs.
    QCOMPARE(ProjectRoles(), (QStringList{u"owner"_s, u"reviewer"_s, u"editor"_s, u"viewer"_s}));
}

void TestReviewRules::reviewLockMessage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");

    const QString generic =
        u"Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden."_s;
    QTest::newRow("accepted") << Accepted
                              << u"Dieser Baustein ist abgenommen und kann nicht geändert werden."_s;
    QTest::newRow("submitted-trimmed")
        << u" submitted "_s
        << u"Dieser Baustein ist zur Prüfung eingereicht und kann nicht geändert werden."_s;
    QTest::newRow("returned") << Returned
                              << u"Nur die zurückgegebenen Anforderungen können bearbeitet werden."_s;
    QTest::newRow("in_progress") << InProgress << generic;
    QTest::newRow("empty") << QString() << generic;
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

    QTest::newRow("review_locked") << u"review_locked"_s << ReviewLockMessage(QString());
    QTest::newRow("review_note_required")
        << u"review_note_required"_s << u"Bitte eine Begründung für die Rückgabe eintragen."_s;
    QTest::newRow("invalid_returned_requirements")
        << u"invalid_returned_requirements"_s << u"Bitte nur Anforderungen dieses Bausteins zurückgeben."_s;
    QTest::newRow("invalid_review_transition")
        << u"invalid_review_transition"_s
        << u"Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich."_s;
    QTest::newRow("workflow_disabled")
        << u"workflow_disabled"_s << u"Der Prüfkreislauf ist für dieses Projekt ausgeschaltet."_s;
    QTest::newRow("baustein_not_applicable")
        << u"baustein_not_applicable"_s << u"Nur eigene, anwendbare Bausteine können eingereicht werden."_s;
    QTest::newRow("forbidden") << u"forbidden"_s << u"Dafür fehlt die Berechtigung."_s;
    QTest::newRow("invalid_reviewer")
        << u"invalid_reviewer"_s << u"Bitte einen Prüfer oder Besitzer des Projekts zuweisen."_s;
    const QString fallback = u"Laufzettel konnte nicht gespeichert werden."_s;
    QTest::newRow("unknown") << u"model_locked"_s << fallback;
    QTest::newRow("case-sensitive") << u"Forbidden"_s << fallback;
    QTest::newRow("empty") << QString() << fallback;
}

void TestReviewRules::reviewErrorMessage()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QCOMPARE(ReviewErrorMessage(code), message);
}

void TestReviewRules::otherMessages()
{
    QCOMPARE(ModelLockedMessage(), u"Das Modell dieses Zielobjekts ist festgezogen. Nur der Besitzer "
                                   "kann Struktur und Bausteinauswahl ändern."_s);
    QCOMPARE(ReviewActionMessage(u"submit"_s), u"Baustein zur Prüfung eingereicht."_s);
    QCOMPARE(ReviewActionMessage(u"return"_s), u"Baustein zurückgegeben."_s);
    QCOMPARE(ReviewActionMessage(u"accept"_s), u"Baustein abgenommen."_s);
    QCOMPARE(ReviewActionMessage(u"assign"_s), u"Laufzettel gespeichert."_s);
}

void TestReviewRules::saveResults()
{
    TRequirementAssessment assessment;
    assessment.Id = 5;
    assessment.Note = u"geprüft"_s;
    assessment.Version = 3;
    QCOMPARE(MakeAssessmentSaveResult(assOk, assessment).Assessment.Note, assessment.Note);
    const TAssessmentSaveResult locked = MakeAssessmentSaveResult(assReviewLocked, assessment);
    QCOMPARE(locked.Status, assReviewLocked);
    QCOMPARE(locked.Assessment.Id, 0);
    QVERIFY(locked.Assessment.Note.isEmpty());
    QCOMPARE(locked.Assessment.Version, 0);

    TMeasure measure;
    measure.Id = 8;
    measure.Title = u"Patchen"_s;
    QCOMPARE(MakeMeasureSaveResult(mssOk, measure).Measure.Title, measure.Title);
    const TMeasureSaveResult forbidden = MakeMeasureSaveResult(mssForbidden, measure);
    QCOMPARE(forbidden.Status, mssForbidden);
    QCOMPARE(forbidden.Measure.Id, 0);
    QVERIFY(forbidden.Measure.Title.isEmpty());

    const TBausteinReview review = DefaultBausteinReview(1, 2, 3);
    QCOMPARE(MakeReviewSaveResult(rssOk, review).Review.State, InProgress);
    const TReviewSaveResult noteRequired = MakeReviewSaveResult(rssNoteRequired, review);
    QCOMPARE(noteRequired.Status, rssNoteRequired);
    QCOMPARE(noteRequired.Review.BausteinId, 0);
    QVERIFY(noteRequired.Review.State.isEmpty());
}

QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_reviewrules.moc"
