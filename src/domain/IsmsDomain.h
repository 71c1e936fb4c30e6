#pragma once

// The domain module: records, enumerations and their texts, date helpers,
// target-object tree and protection-need rules, role and review rules, what makes
// an import a catalog, and the German words for the reasons of SQLite and the XML reader.
// Depends on Qt Core only.

#include "CatalogRules.h"
#include "CatalogVersions.h"
#include "Clock.h"
#include "DomainTexts.h"
#include "DomainTypes.h"
#include "FailureReasons.h"
#include "ReviewRules.h"
#include "TargetTree.h"
