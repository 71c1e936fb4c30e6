#pragma once

// Catalog versions kept side by side in one store. A version is the identifier a
// project, a Baustein and a server path carry; it holds only letters, digits and "-",
// so it travels unescaped in a URL path. Its title and standard are read from the
// identifier itself, so no store has to keep them:
//   "2023"                               IT-Grundschutz 2023 (the Kompendium)
//   "GSPP-2026-07-29"                    Grundschutz++ (Stand 29.07.2026)
//   "BSI-Stand-der-Technik-Kernel-2026-07-29"
//                                        BSI Stand der Technik Kernel (Stand 29.07.2026)

#include "DomainTypes.h"

#include <QDate>

// The Kompendium's version, also the one of projects from before catalogs had versions.
QString KompendiumCatalogVersion();
// The Grundschutz++ user catalog of the given date.
QString GrundschutzPlusPlusVersion(QDate ADate);
bool IsGrundschutzPlusPlusVersion(const QString &AVersion);
// Any other OSCAL document: its title reduced to letters, digits and "-", then the date.
QString OscalDocumentVersion(const QString &ATitle, QDate ADate);
// The catalog a project works on; projects stored without one work on the Kompendium.
QString ProjectCatalogVersion(const TProject &AProject);
// The title windows, the report and the command line show for a version.
QString CatalogVersionTitle(const QString &AVersion);
// ISO 27001 Annex A for a version whose title names 27001, else IT-Grundschutz.
TStandardType CatalogVersionStandard(const QString &AVersion);
