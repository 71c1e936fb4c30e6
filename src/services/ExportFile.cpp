#include "ExportFile.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

QString FileErrorMessage(const QString &AFormat, const QString &AFilePath, const QSaveFile &AFile)
{
    return AFormat.arg(QDir::toNativeSeparators(AFilePath), AFile.errorString());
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
