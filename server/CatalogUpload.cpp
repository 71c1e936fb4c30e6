#include "CatalogUpload.h"

#include "MultipartForm.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::string_view ReferencePrefix = "reference-";

QString FromUtf8(const std::string &AText)
{
    return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
}

TApiAnswer FormRefusal(const QString &AMessage)
{
    return ErrorAnswer(400, u"invalid_form"_s, AMessage);
}

} // namespace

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
