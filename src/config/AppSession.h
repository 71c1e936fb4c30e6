#pragma once

// Remembers per project which target object, Baustein and requirement the user had
// selected, in the settings file beside the session. Server mode keeps one section
// per user, so two people sharing a system account, and the two modes, never see
// each other's selection. Every operation opens the file, does its work and closes it;
// writing throws EIniFileError when the file cannot be written.

#include "IsmsDomain.h"

#include <QHash>
#include <QString>

// The last Baustein and requirement per target object: target-object id -> id.
struct TTargetSelections
{
    QHash<int, int> BausteineByTarget;
    QHash<int, int> RequirementsByTarget;
};

class TAppSessionStore
{
  public:
    TAppSessionStore() = delete;

    // "ProjectSession_" + user prefix + project id, for example "ProjectSession_3" in
    // local mode and "ProjectSession_anna@example.org_3" in server mode.
    static QString SessionSection(int AProjectId);
    static void SaveSession(int AProjectId, const TSessionSelection &ASelection);
    static TSessionSelection LoadSession(int AProjectId);
    // Only ids greater than 0 are written, and nothing is ever removed: a selection
    // cleared later leaves the earlier one in place.
    static void SaveTargetSelection(int AProjectId, int ATargetObjectId, int ABausteinId, int ARequirementId);
    static TTargetSelections LoadTargetSelections(int AProjectId);
};
