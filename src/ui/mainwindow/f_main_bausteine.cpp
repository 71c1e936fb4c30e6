// The window's part in the Bausteine: what the session announces of the active Baustein and
// of stored assignments reaches the requirements, the hint for an unassigned Baustein, taking
// over recommendations, the Baustein view and the catalog search. The list itself is the
// Baustein panel's.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "BausteinRecommendationService.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "StatusPanel.h"
#include "f_bausteinrecommendation.h"
#include "f_bausteinview.h"
#include "f_catalogsearch.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

void TMainForm::ConnectBausteinPanel()
{
    FBausteinPanel->SetSession(FSession, this);
}

// The requirements of the active Baustein fill the requirements grid; choosing another
// Baustein starts at its first requirement. An unassigned Baustein only gets the hint (see
// ShowUnassignedHint): the list stays on it, so that the keyboard moves on and its menu can
// assign it, while the active Baustein keeps its requirements.
void TMainForm::ShowActiveBaustein()
{
    const int active = State().ActiveBausteinId;
    if (active > 0)
        FRequirementPanel->LoadRequirements(active);
    else
        FRequirementPanel->ClearRequirementView();
    UpdateUiState();
}

// After an assignment was stored: the active Baustein's requirements.
void TMainForm::ShowAssignments()
{
    FRequirementPanel->LoadRequirements(State().ActiveBausteinId);
    UpdateUiState();
}

void TMainForm::ShowUnassignedHint(TApplicabilityStatus AStatus)
{
    const QString type = TargetObjectTypeToText(State().ActiveTarget.ObjType);
    const QString name = State().ActiveTarget.Name;
    const QString hint =
        AStatus == apNotApplicable
            ? u"Dieser Baustein ist für das Zielobjekt \"%1 – %2\" als \"Nicht relevant\" markiert."_s.arg(
                  type, name)
            : u"Der Baustein ist für \"%1 – %2\" noch nicht als anwendbar markiert.\r\n\r\nBitte zuerst per "
              "Rechtsklick auf den Baustein \"Benötigt\" oder \"Möglicherweise\" wählen. Erst dann können "
              "Anforderungen und Maßnahmen für dieses Zielobjekt bearbeitet werden."_s.arg(type, name);
    FRequirementPanel->ShowHint(hint);
}

void TMainForm::DoApplyRecommendations()
{
    if (!State().HasProject()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Projekt öffnen."_s);
        return;
    }
    if (!State().CanEditProject()) {
        TModalSeam::ShowWarning(this, u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s);
        return;
    }
    if (!State().CanEditStructure()) {
        TModalSeam::ShowInformation(this, ModelLockedMessage());
        return;
    }
    if (!State().HasTarget()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Zielobjekt wählen."_s);
        return;
    }
    const TTargetObject &target = State().ActiveTarget;
    const QString catalogVersion = State().CatalogVersion();
    const QVector<TBausteinRecommendation> recommendations =
        TBausteinRecommendationService::BuildRecommendations(State().CatalogBausteine, target);
    // A catalog without rules gets the window with its hint, which says why the list is empty.
    if (recommendations.isEmpty() && TBausteinRecommendationService::HasRulesForCatalog(catalogVersion)) {
        TModalSeam::ShowInformation(
            this, u"Für Zielobjekt \"%1\" (%2, %3) sind keine Baustein-Empfehlungen hinterlegt."_s.arg(
                      target.Name, TargetObjectTypeToText(target.ObjType),
                      ProtectionNeedToText(target.ProtectionNeed)));
        return;
    }
    QVector<TBausteinRecommendationSelection> selections;
    if (!TBausteinRecommendationForm::Execute(recommendations, State().ApplicabilityMap, target,
                                              catalogVersion, selections))
        return;
    if (selections.isEmpty()) {
        ShowTransientStatus(u"Keine Baustein-Empfehlungen übernommen"_s, 5000);
        return;
    }
    SetStatusMessage(
        u"%1 Baustein-Empfehlungen übernommen"_s.arg(FSession->StoreRecommendations(selections)));
    (void)FSession->RefreshProgress();
}

void TMainForm::DoViewBaustein()
{
    FBausteinPanel->ViewSelectedBaustein();
}

void TMainForm::DoCatalogSearch()
{
    TCatalogSearchForm::Execute(this, State().Context, State().CatalogBausteine, State().CatalogRequirements,
                                FBausteinPanel->SearchText().trimmed());
}
