#pragma once

// A real catalog for the tests that need one but none of its particular Bausteine: the Kompendium
// of the shared inputs, or else the Grundschutz++ files that come with the programs, so that a
// clone with only those still runs these tests.

#include <QFileInfo>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

struct TRealCatalog
{
    // How ismsd imports it at start.
    QStringList ServerArguments;
    QString Version;
    // A Baustein with at least four requirements.
    QString BausteinId;
    int BausteinCount = 0;
};

inline TRealCatalog RealCatalog()
{
    const QString kompendium = QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
    if (QFileInfo::exists(kompendium))
        return {{u"--catalog-xml"_s, kompendium}, u"2023"_s, u"ISMS.1"_s, 111};
    const QString profile = QStringLiteral(
        ISMS_SHIPPED_CATALOG_DIR "/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
    return {{u"--catalog-oscal"_s, profile}, u"GSPP-2026-07-29"_s, u"ASST.2"_s, 140};
}
