#include "CatalogVersions.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GrundschutzPlusPlusPrefix = u"GSPP"_s;

QString DatedVersion(const QString &APrefix, QDate ADate)
{
    return APrefix + u'-' + ADate.toString(u"yyyy-MM-dd"_s);
}

} // namespace

QString KompendiumCatalogVersion()
{
    return u"2023"_s;
}

QString GrundschutzPlusPlusVersion(QDate ADate)
{
    return DatedVersion(GrundschutzPlusPlusPrefix, ADate);
}

bool IsGrundschutzPlusPlusVersion(const QString &AVersion)
{
    return AVersion.startsWith(GrundschutzPlusPlusPrefix + u'-');
}

QString OscalDocumentVersion(const QString &ATitle, QDate ADate)
{
    static const QRegularExpression notAllowed(u"[^A-Za-z0-9]+"_s);
    QString slug = ATitle;
    slug.replace(notAllowed, u"-"_s);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return DatedVersion(slug.isEmpty() ? u"OSCAL"_s : slug, ADate);
}

QString ProjectCatalogVersion(const TProject &AProject)
{
    return AProject.CatalogVersion.isEmpty() ? KompendiumCatalogVersion() : AProject.CatalogVersion;
}

QString CatalogVersionTitle(const QString &AVersion)
{
    static const QRegularExpression dated(u"^(.+)-(\\d{4}-\\d{2}-\\d{2})$"_s);
    const QRegularExpressionMatch match = dated.match(AVersion);
    const QDate date = match.hasMatch() ? QDate::fromString(match.captured(2), u"yyyy-MM-dd"_s) : QDate();
    if (!date.isValid())
        return u"IT-Grundschutz "_s + AVersion;
    const QString prefix = match.captured(1);
    const QString name =
        prefix == GrundschutzPlusPlusPrefix ? u"Grundschutz++"_s : QString(prefix).replace(u'-', u' ');
    return name + u" (Stand "_s + date.toString(u"dd.MM.yyyy"_s) + u')';
}

TStandardType CatalogVersionStandard(const QString &AVersion)
{
    return AVersion.contains(u"27001"_s) ? stISO27001 : stITGrundschutz;
}
