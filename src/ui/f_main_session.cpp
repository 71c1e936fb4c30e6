// The remembered selection of a project: the active target object, Baustein and
// requirement, per project and per target object, in the session store.

#include "f_main.h"

#include "AppSession.h"

void TMainForm::SaveSessionState()
{
    if (!HasProject())
        return;
    if (FActiveTarget.Id > 0) {
        FLastBausteinByTarget.insert(FActiveTarget.Id, FActiveBausteinId);
        FLastRequirementByTarget.insert(FActiveTarget.Id, FActiveRequirementId);
        TAppSessionStore::SaveTargetSelection(FActiveProject.Id, FActiveTarget.Id, FActiveBausteinId,
                                              FActiveRequirementId);
    }
    TSessionSelection selection;
    selection.TargetObjectId = FActiveTarget.Id;
    selection.BausteinId = FActiveBausteinId;
    selection.RequirementId = FActiveRequirementId;
    TAppSessionStore::SaveSession(FActiveProject.Id, selection);
}

void TMainForm::RestoreLastSelection(int AProjectId, int &APreferredTargetId)
{
    const TTargetSelections perTarget = TAppSessionStore::LoadTargetSelections(AProjectId);
    FLastBausteinByTarget = perTarget.BausteineByTarget;
    FLastRequirementByTarget = perTarget.RequirementsByTarget;
    const TSessionSelection last = TAppSessionStore::LoadSession(AProjectId);
    // The single last selection stands in only when no per-target selection exists.
    if (FLastBausteinByTarget.isEmpty() && last.TargetObjectId > 0) {
        if (last.BausteinId > 0)
            FLastBausteinByTarget.insert(last.TargetObjectId, last.BausteinId);
        if (last.RequirementId > 0)
            FLastRequirementByTarget.insert(last.TargetObjectId, last.RequirementId);
    }
    APreferredTargetId = last.TargetObjectId;
}
