#pragma once

// The real ismsd with the Kompendium in a store of its own and a signed-in client of its
// administrator, as the window tests in server mode set them up; and the catalog id of a
// Baustein, which tests look up by its identifier.

#include "AppContext.h"
#include "IsmsdProcess.h"
#include "RemoteSignIn.h"

#include <QTemporaryDir>

#include <memory>
#include <source_location>

// Nothing, with the running test failed at the caller's line, when the server does not
// start or the administrator cannot sign in.
inline std::unique_ptr<TAppContext>
StartKompendiumServer(TIsmsdProcess &AServer, const QTemporaryDir &ADir, const QString &AAdminEmail,
                      const QString &APassword,
                      std::source_location ALocation = std::source_location::current())
{
    QString error;
    const QStringList catalog{u"--catalog-xml"_s,
                              QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")};
    if (!AServer.Start(ADir.filePath(u"server.db"_s), AAdminEmail, APassword, catalog, error)) {
        QTest::qFail(qPrintable(error), ALocation.file_name(), static_cast<int>(ALocation.line()));
        return nullptr;
    }
    auto context = std::make_unique<TAppContext>();
    if (!context->InitializeRemote(SignedInSettings(AServer.Url(), AAdminEmail, APassword, ALocation))) {
        QTest::qFail(qPrintable(context->LastError()), ALocation.file_name(),
                     static_cast<int>(ALocation.line()));
        return nullptr;
    }
    return context;
}

// 0 when the catalog has no Baustein of that identifier.
inline int BausteinIdOf(const TAppContext &AContext, const QString &AExternalId)
{
    for (const TBaustein &baustein :
         AContext.CatalogRepository()->LoadBausteine(stITGrundschutz, AContext.CatalogVersion())) {
        if (baustein.ExternalId == AExternalId)
            return baustein.Id;
    }
    return 0;
}
