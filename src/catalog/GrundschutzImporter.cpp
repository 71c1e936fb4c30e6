#include "GrundschutzImporter.h"

#include "KompendiumWalker.h"
#include "XmlTokenSource.h"

#include <QFile>

#include <exception>

namespace {

void ReadKompendium(const QString &AFilePath, TGrundschutzImportResult &AResult)
{
    QFile File(AFilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        AResult.ErrorMessage = QStringLiteral("Datei konnte nicht geöffnet werden: ") + AFilePath;
        return;
    }
    TXmlTokenSource Source(&File);
    TKompendiumWalker Walker(Source, AResult.CatalogVersion);
    const QString RootName = Source.ReadDocumentElement();
    const bool IsBook = RootName == QStringLiteral("book");
    if (IsBook)
        Walker.WalkDocumentElement();
    // The whole document must be well-formed, also after the walk or behind a wrong root.
    Source.ReadToEnd();

    if (Source.HasError())
        AResult.ErrorMessage = Source.ErrorMessage();
    else if (!IsBook)
        AResult.ErrorMessage = QStringLiteral("Unerwartete Wurzel: ") + RootName;
    else {
        Walker.MoveListsInto(AResult);
        AResult.Success = true;
    }
}

} // namespace

TGrundschutzImportResult TGrundschutzImporter::ImportFromFile(const QString &AFilePath)
{
    TGrundschutzImportResult Result;
    Result.CatalogVersion = QStringLiteral("2023");
    try {
        ReadKompendium(AFilePath, Result);
    } catch (const std::exception &E) {
        // Only running out of memory gets here; nothing half-read is handed out.
        Result.Bausteine.clear();
        Result.Requirements.clear();
        Result.ErrorMessage =
            QStringLiteral("Der Katalog konnte nicht gelesen werden: ") + QString::fromLocal8Bit(E.what());
    }
    return Result;
}
