#include "CatalogImporter.h"

#include "GrundschutzImporter.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The given files, and under each published variant's name the file given for the name it stands for.
TOscalImporter::TReplacements WithPublishedAliases(const TOscalImporter::TReplacements &AGiven)
{
    TOscalImporter::TReplacements replacements = AGiven;
    const TOscalImporter::TReplacements published = TCatalogImporter::PublishedReplacements();
    for (auto alias = published.cbegin(); alias != published.cend(); ++alias) {
        if (!replacements.contains(alias.key()) && AGiven.contains(alias.value()))
            replacements.insert(alias.key(), AGiven.value(alias.value()));
    }
    return replacements;
}

} // namespace

TGrundschutzImportResult TCatalogImporter::ImportFromFile(const QString &AFilePath,
                                                          const TOscalImporter::TReplacements &AReplacements,
                                                          TOscalImporter::TReferenceSource ASource)
{
    if (!IsOscalFile(AFilePath))
        return TGrundschutzImporter::ImportFromFile(AFilePath);
    if (ASource == TOscalImporter::rsReplacementsOnly)
        return TOscalImporter::ImportFromFile(AFilePath, WithPublishedAliases(AReplacements), ASource);
    TOscalImporter::TReplacements replacements = PublishedReplacements();
    replacements.insert(AReplacements);
    return TOscalImporter::ImportFromFile(AFilePath, replacements);
}

QList<TOscalImporter::TReference> TCatalogImporter::ProfileReferences(const QString &AFilePath)
{
    return IsOscalFile(AFilePath) ? TOscalImporter::ProfileReferences(AFilePath, PublishedReplacements())
                                  : QList<TOscalImporter::TReference>();
}

TOscalImporter::TReplacements TCatalogImporter::PublishedReplacements()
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
