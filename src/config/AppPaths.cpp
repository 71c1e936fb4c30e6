#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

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
    const auto Location =
        AFolder == sfRoamingAppData ? QStandardPaths::GenericDataLocation : QStandardPaths::DocumentsLocation;
    return QStandardPaths::writableLocation(Location);
}
#endif

// The folder holds the database and the bearer token, so other local users must not
// read it; a folder left behind by an older version is tightened as well.
void EnsurePrivateFolder(const QString &APath)
{
    const bool Exists = QDir(APath).exists() || (QDir().mkpath(QFileInfo(APath).path()) &&
                                                 (QDir().mkdir(APath, OwnerOnly) || QDir(APath).exists()));
    if (!Exists)
        throw EAppPathError(QStringLiteral("Der Datenordner „%1“ konnte nicht angelegt werden.")
                                .arg(QDir::toNativeSeparators(APath))
                                .toStdString());
    if (!QFile::setPermissions(APath, OwnerOnly))
        qWarning("Rechte des Datenordners konnten nicht eingeschränkt werden: %s",
                 qUtf8Printable(QDir::toNativeSeparators(APath)));
}

} // namespace

QString SpecialFolderPath(TSpecialFolder AFolder)
{
    const QString Folder = SystemFolder(AFolder);
    if (Folder.isEmpty() || IsPathDelimiter(Folder.back()))
        return Folder;
    return Folder + u'/';
}

QString JoinPath(const QString &AFirst, const QString &ASecond)
{
    if (AFirst.isEmpty())
        return ASecond;
    qsizetype FirstEnd = AFirst.size();
    while (FirstEnd > 0 && IsPathDelimiter(AFirst.at(FirstEnd - 1)))
        --FirstEnd;
    qsizetype SecondStart = 0;
    while (SecondStart < ASecond.size() && IsPathDelimiter(ASecond.at(SecondStart)))
        ++SecondStart;
    return AFirst.left(FirstEnd) + u'/' + ASecond.mid(SecondStart);
}

QString DataFolder()
{
    const QString Roaming = SpecialFolderPath(sfRoamingAppData);
    if (Roaming.isEmpty())
        return {};
    const QString Folder = JoinPath(Roaming, QStringLiteral("Velmora-Tools/ISMS"));
    EnsurePrivateFolder(Folder);
    return Folder;
}

QString DatabasePath()
{
    return JoinPath(DataFolder(), QStringLiteral("isms.db"));
}

QString SettingsPath()
{
    return JoinPath(DataFolder(), QStringLiteral("settings.ini"));
}

QString DefaultKompendiumPath()
{
    return JoinPath(SpecialFolderPath(sfDocuments), QStringLiteral("XML_Kompendium_2023.xml"));
}
