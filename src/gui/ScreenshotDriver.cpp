// Renders the main window with a small sample project into a PNG file, offscreen, for
// the README. Used by scripts/screenshot.sh, which gives it a private HOME, so that
// the sample database never mixes with a user's data.
//
// isms-screenshot <Kompendium XML> <PNG file>

#include "AppContext.h"
#include "GermanLanguage.h"
#include "ModalSeam.h"
#include "f_main.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {
bool Fail(const QString &AText)
{
    QTextStream(stderr) << AText << Qt::endl;
    return false;
}

void AnswerProjectDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        ADialog.findChild<QLineEdit *>(u"edtName"_s)->setText(AName);
        ADialog.findChild<QPushButton *>(u"btnOk"_s)->click();
    });
}

TTargetObject AddTarget(TAppContext &AContext, int AProjectId, int AParentId, TTargetObjectType AType,
                        const QString &AName, bool ALocked = false)
{
    TTargetObject target;
    target.ProjectId = AProjectId;
    target.ParentId = AParentId;
    target.ObjType = AType;
    target.Name = AName;
    target.ModelLocked = ALocked;
    return AContext.TargetObjectRepository()->CreateTargetObject(target);
}

// Assigns the Baustein and assesses every other of its requirements as fulfilled.
bool AssignAndAssess(TAppContext &AContext, int AProjectId, int ATargetId, const TBaustein &ABaustein)
{
    if (!AContext.TargetObjectRepository()->SaveApplicability(
            {AProjectId, ATargetId, ABaustein.Id, apRequired}))
        return false;
    const QVector<TRequirement> requirements = AContext.CatalogRepository()->LoadRequirements(ABaustein.Id);
    for (qsizetype index = 0; index < requirements.size(); index += 2) {
        TRequirementAssessment assessment;
        assessment.ProjectId = AProjectId;
        assessment.TargetObjectId = ATargetId;
        assessment.RequirementDbId = requirements.at(index).Id;
        assessment.Status = asFulfilled;
        if (AContext.ProjectRepository()->SaveAssessment(assessment).Status != assOk)
            return false;
    }
    return true;
}

bool BuildSampleProject(TAppContext &AContext, TMainForm &AWindow)
{
    AnswerProjectDialog(u"Musterverbund GmbH"_s);
    AWindow.DoCreateProject();
    const int projectId = AWindow.ActiveProject().Id;
    const int scopeId = AWindow.ActiveTarget().Id;
    if (projectId <= 0 || scopeId <= 0)
        return Fail(u"Projekt konnte nicht angelegt werden."_s);
    const TTargetObject process =
        AddTarget(AContext, projectId, scopeId, totProcess, u"Personalverwaltung"_s);
    const TTargetObject application = AddTarget(AContext, projectId, scopeId, totApplication, u"E-Mail"_s);
    AddTarget(AContext, projectId, process.Id, totApplication, u"Personalakte"_s);
    AddTarget(AContext, projectId, scopeId, totITSystem, u"Mailserver"_s, true);
    AddTarget(AContext, projectId, scopeId, totNetwork, u"Büronetz"_s);
    AddTarget(AContext, projectId, scopeId, totInfrastructure, u"Serverraum"_s);
    const QVector<TBaustein> bausteine =
        AContext.CatalogRepository()->LoadBausteine(stITGrundschutz, AContext.CatalogVersion());
    if (bausteine.size() < 4)
        return Fail(u"Der Katalog enthält zu wenige Bausteine."_s);
    if (!AssignAndAssess(AContext, projectId, process.Id, bausteine.at(0)) ||
        !AssignAndAssess(AContext, projectId, process.Id, bausteine.at(1)) ||
        !AssignAndAssess(AContext, projectId, application.Id, bausteine.at(3)))
        return Fail(u"Zuweisungen konnten nicht gespeichert werden."_s);
    AWindow.DoRefreshProject();
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    InstallGermanLanguage();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        Fail(u"Aufruf: isms-screenshot <Kompendium-XML> <PNG-Datei>"_s);
        return 2;
    }
    TAppContext context;
    if (!context.InitializeLocal() || !context.ImportCatalogFile(arguments.at(1))) {
        Fail(context.LastError());
        return 1;
    }
    TModalSeam::StartScript();
    TMainForm window;
    window.SetAppContext(&context);
    // The smallest screen the window is made for.
    window.resize(1366, 768);
    window.show();
    if (!BuildSampleProject(context, window))
        return 1;
    QApplication::processEvents();
    if (!window.grab().save(arguments.at(2))) {
        Fail(u"Bild konnte nicht gespeichert werden: "_s + arguments.at(2));
        return 1;
    }
    return 0;
}
