#pragma once

// Target-object records for tests, built field by field the same way everywhere.

#include "IsmsDomain.h"

inline TTargetObject MakeTargetObject(int AId, int AParentId, TTargetObjectType AType,
                                      const QString &AName = {}, int AProjectId = 1)
{
    TTargetObject object;
    object.Id = AId;
    object.ProjectId = AProjectId;
    object.ParentId = AParentId;
    object.ObjType = AType;
    object.Name = AName;
    return object;
}
