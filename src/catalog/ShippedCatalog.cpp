#include "ShippedCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString TShippedCatalog::Folder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../share/isms/catalogs/gspp"_s);
}

QString TShippedCatalog::ProfilePath(const QString &AFolder)
{
    return AFolder + u"/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json"_s;
}

bool TShippedCatalog::IsAvailable(const QString &AFolder)
{
    return QFileInfo(ProfilePath(AFolder)).isFile();
}
