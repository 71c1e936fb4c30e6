#pragma once

// The domain module: records, enumerations and their texts, date helpers,
// target-object tree and protection-need rules, role and review rules.
// Depends on Qt Core only.

#include "CatalogVersions.h"
#include "Clock.h"
#include "DomainTexts.h"
#include "DomainTypes.h"
#include "ReviewRules.h"
#include "TargetTree.h"
