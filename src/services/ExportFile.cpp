#include "ExportFile.h"

#include "FailureReasons.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

QString FileErrorMessage(const QString &AFormat, const QString &AFilePath, const QSaveFile &AFile)
{
    return AFormat.arg(QDir::toNativeSeparators(AFilePath), GermanFailureReason(AFile.errorString()));
}

// QSaveFile follows a link at the target path and replaces the file it points at; a link
// planted in the output folder would make an export overwrite any file of the user. A link
// that appears once the file is open is replaced by the commit's rename, not followed.
bool RefuseLink(const QString &AFilePath, QString &AErrorMessage)
{
    if (!QFileInfo(AFilePath).isSymLink())
        return false;
    AErrorMessage = u"Datei \"%1\" kann nicht geschrieben werden. Sie ist eine symbolische Verknüpfung; "
                    "ein Export schreibt nie durch eine Verknüpfung. Bitte die Verknüpfung entfernen "
                    "oder ein anderes Ziel wählen."_s.arg(QDir::toNativeSeparators(AFilePath));
    return true;
}

} // namespace

bool WriteExportFile(const QString &AFilePath, const QByteArray &AContent, QString &AErrorMessage)
{
    return WriteExportFile(
        AFilePath, [&AContent](QIODevice &AFile) { return AFile.write(AContent) == AContent.size(); },
        AErrorMessage);
}

bool WriteExportFile(const QString &AFilePath, const std::function<bool(QIODevice &)> &AWrite,
                     QString &AErrorMessage)
{
    if (RefuseLink(AFilePath, AErrorMessage))
        return false;
    QSaveFile file(AFilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        AErrorMessage = FileErrorMessage(u"Datei \"%1\" kann nicht erstellt werden. %2"_s, AFilePath, file);
        return false;
    }
    if (!AWrite(file) || !file.commit()) {
        AErrorMessage =
            FileErrorMessage(u"Datei \"%1\" kann nicht geschrieben werden. %2"_s, AFilePath, file);
        return false;
    }
    return true;
}
