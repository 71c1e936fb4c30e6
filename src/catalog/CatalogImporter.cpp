#include "CatalogImporter.h"

#include "GrundschutzImporter.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

TGrundschutzImportResult TCatalogImporter::ImportFromFile(const QString &AFilePath,
                                                          const TImportBudget::TCancelCheck &ACancelCheck)
{
    if (!IsOscalFile(AFilePath))
        return TGrundschutzImporter::ImportFromFile(AFilePath, ACancelCheck);
    return TOscalImporter::ImportFromFile(AFilePath, ReferencesBesideProfile(), ACancelCheck);
}

TGrundschutzImportResult TCatalogImporter::ImportUpload(const QString &AFilePath,
                                                        const QHash<QString, QString> &ASentFiles,
                                                        const TImportBudget::TCancelCheck &ACancelCheck)
{
    if (!IsOscalFile(AFilePath))
        return TGrundschutzImporter::ImportFromFile(AFilePath, ACancelCheck);
    return TOscalImporter::ImportFromFile(AFilePath, {false, ASentFiles, PublishedStandIns()}, ACancelCheck);
}

QList<TOscalImporter::TReference> TCatalogImporter::ProfileReferences(const QString &AFilePath)
{
    return IsOscalFile(AFilePath) ? TOscalImporter::ProfileReferences(AFilePath, ReferencesBesideProfile())
                                  : QList<TOscalImporter::TReference>();
}

TOscalReferenceFiles TCatalogImporter::ReferencesBesideProfile()
{
    return {true, {}, PublishedStandIns()};
}

QHash<QString, QString> TCatalogImporter::PublishedStandIns()
{
    return {
        {u"BSI-Stand-der-Technik-Kernel-G0-catalog.json"_s, u"BSI-Stand-der-Technik-Kernel-catalog.json"_s}};
}

bool TCatalogImporter::IsOscalFile(const QString &AFilePath)
{
    QFile file(AFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsOscalContent(file.read(4096));
}

bool TCatalogImporter::IsOscalContent(const QByteArray &AHead)
{
    const QByteArray head = AHead.left(4096);
    qsizetype index = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (index < head.size() && (head.at(index) == ' ' || head.at(index) == '\t' ||
                                   head.at(index) == '\r' || head.at(index) == '\n'))
        ++index;
    return index < head.size() && (head.at(index) == '{' || head.at(index) == '[');
}
