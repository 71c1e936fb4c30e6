#include "CatalogUpload.h"

#include "MultipartForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::string_view ReferencePrefix = "reference-";
// Followed by the process id, "-" and QTemporaryDir's random part.
const QString FolderPrefix = u"ismsd-upload-"_s;

// A process that exists but belongs to another user still runs.
bool ProcessRuns(qint64 AProcessId)
{
    return ::kill(static_cast<pid_t>(AProcessId), 0) == 0 || errno == EPERM;
}

qint64 ProcessIdOfFolder(const QString &AName)
{
    bool ok = false;
    const qint64 id = AName.mid(FolderPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

QString FromUtf8(const std::string &AText)
{
    return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
}

TApiAnswer FormRefusal(const QString &AMessage)
{
    return ErrorAnswer(400, u"invalid_form"_s, AMessage);
}

} // namespace

TCatalogUpload::TCatalogUpload()
    : FFolder(
          QDir(QDir::tempPath())
              .filePath(FolderPrefix + QString::number(QCoreApplication::applicationPid()) + u"-XXXXXX"_s))
{
}

void TCatalogUpload::RemoveLeftovers()
{
    const QFileInfoList folders =
        QDir(QDir::tempPath())
            .entryInfoList({FolderPrefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        const qint64 processId = ProcessIdOfFolder(folder.fileName());
        if (processId > 0 && !ProcessRuns(processId) && folder.ownerId() == ::geteuid())
            QDir(folder.filePath()).removeRecursively();
    }
}

TRefusal TCatalogUpload::Save(const TMultipartForm &AForm)
{
    const TFormPart *main = AForm.Find("file");
    if (main == nullptr)
        return ErrorAnswer(400, u"missing_file"_s, u"Das Formularfeld „file“ mit der Katalogdatei fehlt."_s);
    if (!FFolder.isValid())
        return ErrorAnswer(500, u"internal_error"_s,
                           u"Die hochgeladene Datei kann nicht gespeichert werden."_s);
    const QString mainName = main->FileName.empty() ? u"file"_s : FromUtf8(main->FileName);
    if (auto refusal = Store(u"catalog"_s, main->Content, mainName, FMainPath))
        return refusal;
    int index = 0;
    for (const TFormPart &part : AForm.Parts()) {
        if (!std::string_view(part.Name).starts_with(ReferencePrefix))
            continue;
        const QString field = FromUtf8(part.Name);
        const QString sentName = FromUtf8(part.FileName);
        if (sentName.isEmpty())
            return FormRefusal(u"Das Formularfeld „%1“ nennt keinen Dateinamen."_s.arg(field));
        if (FReferences.contains(sentName))
            return FormRefusal(u"Die Datei „%1“ wurde mehrfach gesendet."_s.arg(sentName));
        QString path;
        if (auto refusal =
                Store(u"reference-%1"_s.arg(++index, 2, 10, QChar(u'0')), part.Content, sentName, path))
            return refusal;
        FReferences.insert(sentName, path);
    }
    return std::nullopt;
}

QString TCatalogUpload::InSentNames(QString AMessage) const
{
    for (auto stored = FSentNames.cbegin(); stored != FSentNames.cend(); ++stored)
        AMessage.replace(stored.key(), stored.value());
    return AMessage;
}

TRefusal TCatalogUpload::Store(const QString &AName, std::string_view AContent, const QString &ASentName,
                               QString &APath)
{
    APath = FFolder.filePath(AName);
    QFile file(APath);
    const auto size = static_cast<qint64>(AContent.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(AContent.data(), size) != size ||
        !file.flush())
        return ErrorAnswer(500, u"internal_error"_s,
                           u"Die hochgeladene Datei kann nicht gespeichert werden."_s);
    FSentNames.insert(APath, ASentName);
    return std::nullopt;
}
