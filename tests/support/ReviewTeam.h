#pragma once

// The team of the review workflow tests on a real ismsd: an editor and a reviewer beside the
// administrator, and per test a project of the administrator's with the workflow on, both of
// them as members, and ISMS.1 assigned to the business process "Einkauf".

#include "AppContextRemote.h"
#include "HttpTeamService.h"
#include "TargetObjects.h"

#include <QHash>
#include <QtTest>

namespace ReviewTeam {
inline const QString AdminEmail = QStringLiteral("admin@example.org");
inline const QString EditorEmail = QStringLiteral("emil@example.org");
inline const QString ReviewerEmail = QStringLiteral("rita@example.org");
inline const QString Password = QStringLiteral("geheim-und-lang");

// The editor and the reviewer as server users; their ids by e-mail go to AUserIds.
inline void CreateMembers(const TAppContext &AAdmin, QHash<QString, int> &AUserIds)
{
    THttpTeamService team(RemoteClientOf(AAdmin));
    for (const QString &email : {EditorEmail, ReviewerEmail}) {
        const TServerUser user = team.CreateUser(email, email.section(u'@', 0, 0), Password, false);
        QVERIFY2(user.Id > 0, qPrintable(team.GetLastError()));
        AUserIds.insert(email, user.Id);
    }
}

inline void CreateProject(const TAppContext &AAdmin, const QString &AName, int AIsmsId, TProject &AProject,
                          TTargetObject &AProcess)
{
    TProjectRepositoryBase *projects = AAdmin.ProjectRepository();
    AProject = projects->CreateProject(AName, QString(), QStringLiteral("2023"), QStringLiteral("private"));
    AProject.WorkflowEnabled = true;
    QVERIFY(projects->UpdateProject(AProject));
    THttpTeamService team(RemoteClientOf(AAdmin));
    QVERIFY2(team.AddMember(AProject.Id, EditorEmail, QStringLiteral("editor")).UserId > 0,
             qPrintable(team.GetLastError()));
    QVERIFY2(team.AddMember(AProject.Id, ReviewerEmail, QStringLiteral("reviewer")).UserId > 0,
             qPrintable(team.GetLastError()));
    TTargetObjectRepositoryBase *targets = AAdmin.TargetObjectRepository();
    const TTargetObject scope = targets->CreateDefaultScope(AProject.Id, QStringLiteral("Verbund"));
    AProcess = targets->CreateTargetObject(
        MakeTargetObject(0, scope.Id, totProcess, QStringLiteral("Einkauf"), AProject.Id));
    QVERIFY(targets->SaveApplicability({AProject.Id, AProcess.Id, AIsmsId, apRequired}));
}
} // namespace ReviewTeam
