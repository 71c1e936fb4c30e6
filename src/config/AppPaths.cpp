#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

const QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool IsPathDelimiter(QChar AChar)
{
#ifdef Q_OS_WIN
    return AChar == u'/' || AChar == u'\\';
#else
    return AChar == u'/';
#endif
}

#ifdef Q_OS_WIN
QString SystemFolder(TSpecialFolder AFolder)
{
    const int Csidl = AFolder == sfRoamingAppData ? CSIDL_APPDATA : CSIDL_PERSONAL;
    wchar_t Buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, Csidl, nullptr, SHGFP_TYPE_CURRENT, Buffer)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(Buffer));
}
#else
QString SystemFolder(TSpecialFolder AFolder)
{
    const auto location =
        AFolder == sfRoamingAppData ? QStandardPaths::GenericDataLocation : QStandardPaths::DocumentsLocation;
    return QStandardPaths::writableLocation(location);
}
#endif

// The folder holds the database and the bearer token, so other local users must not
// read it; a folder left behind by an older version is tightened as well.
void EnsurePrivateFolder(const QString &APath)
{
    const bool exists = QDir(APath).exists() || (QDir().mkpath(QFileInfo(APath).path()) &&
                                                 (QDir().mkdir(APath, OwnerOnly) || QDir(APath).exists()));
    if (!exists)
        throw EAppPathError(
            u"Der Datenordner „%1“ konnte nicht angelegt werden."_s.arg(QDir::toNativeSeparators(APath))
                .toStdString());
    if (!QFile::setPermissions(APath, OwnerOnly))
        qWarning("Rechte des Datenordners konnten nicht eingeschränkt werden: %s",
                 qUtf8Printable(QDir::toNativeSeparators(APath)));
}

} // namespace

QString SpecialFolderPath(TSpecialFolder AFolder)
{
    const QString folder = SystemFolder(AFolder);
    if (folder.isEmpty() || IsPathDelimiter(folder.back()))
        return folder;
    return folder + u'/';
}

QString JoinPath(const QString &AFirst, const QString &ASecond)
{
    if (AFirst.isEmpty())
        return ASecond;
    qsizetype firstEnd = AFirst.size();
    while (firstEnd > 0 && IsPathDelimiter(AFirst.at(firstEnd - 1)))
        --firstEnd;
    qsizetype secondStart = 0;
    while (secondStart < ASecond.size() && IsPathDelimiter(ASecond.at(secondStart)))
        ++secondStart;
    return AFirst.left(firstEnd) + u'/' + ASecond.mid(secondStart);
}

QString DataFolder()
{
    const QString roaming = SpecialFolderPath(sfRoamingAppData);
    if (roaming.isEmpty())
        return {};
    const QString folder = JoinPath(roaming, u"Velmora-Tools/ISMS"_s);
    EnsurePrivateFolder(folder);
    return folder;
}

QString DatabasePath()
{
    return JoinPath(DataFolder(), u"isms.db"_s);
}

QString SettingsPath()
{
    return JoinPath(DataFolder(), u"settings.ini"_s);
}

QString DefaultKompendiumPath()
{
    return JoinPath(SpecialFolderPath(sfDocuments), u"XML_Kompendium_2023.xml"_s);
}
