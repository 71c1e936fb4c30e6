#include "ReferenceDocumentExporter.h"

#include "DomainTexts.h"
#include "ExportFile.h"
#include "ExportText.h"
#include "HtmlToPdfExporter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString DocumentName(const TReferenceDocument &ADocument)
{
    return ADocument.Code + u' ' + ADocument.Title;
}

QString CsvLine(const QStringList &AValues)
{
    QStringList fields;
    fields.reserve(AValues.size());
    for (const QString &value : AValues)
        fields.append(EscapeCsvField(value));
    return fields.join(u';');
}

// Line breaks inside a cell (a justification of several lines) stay visible.
QString HtmlCellText(const QString &AText)
{
    QString text = EscapeHtml(AText);
    text.replace(u"\r\n"_s, u"<br>"_s);
    text.replace(u'\n', u"<br>"_s);
    return text;
}

QString HtmlRow(const QStringList &ACells, const QString &ACellTag, bool AOverdue)
{
    QString row = AOverdue ? u"<tr class=\"overdue\">"_s : u"<tr>"_s;
    for (const QString &cell : ACells)
        row += u"<%1>%2</%1>"_s.arg(ACellTag, HtmlCellText(cell));
    return row + u"</tr>"_s;
}

void AppendHtmlTable(QStringList &ALines, const TReferenceDocument &ADocument)
{
    ALines << u"<table><thead>"_s + HtmlRow(ADocument.Columns, u"th"_s, false) + u"</thead><tbody>"_s;
    for (const TReferenceRow &row : ADocument.Rows)
        ALines << HtmlRow(row.Cells, u"td"_s, row.Overdue);
    ALines << u"</tbody></table>"_s;
}

bool PrepareFolder(const QString &AFolder, QString &AErrorMessage)
{
    const QString shown = QDir::toNativeSeparators(AFolder);
    if (!QDir().mkpath(AFolder)) {
        AErrorMessage = u"Der Ordner „%1“ kann nicht angelegt werden."_s.arg(shown);
        return false;
    }
    if (!QFileInfo(AFolder).isWritable()) {
        AErrorMessage = u"In den Ordner „%1“ kann nicht geschrieben werden."_s.arg(shown);
        return false;
    }
    return true;
}

enum TFileFormat { ffCsv, ffHtml, ffPdf };

QVector<TFileFormat> Formats(const TReferenceFormats &AFormats)
{
    QVector<TFileFormat> formats;
    if (AFormats.Csv)
        formats << ffCsv;
    if (AFormats.Html)
        formats << ffHtml;
    if (AFormats.Pdf)
        formats << ffPdf;
    return formats;
}

QString Extension(TFileFormat AFormat)
{
    switch (AFormat) {
    case ffCsv: return u"csv"_s;
    case ffHtml: return u"html"_s;
    case ffPdf: break;
    }
    return u"pdf"_s;
}

bool WriteDocument(const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument,
                   TFileFormat AFormat, const QString &APath, QString &AErrorMessage)
{
    switch (AFormat) {
    case ffCsv:
        return WriteExportFile(
            APath, Utf8WithByteOrderMark(TReferenceDocumentExporter::CsvDocument(ASet, ADocument)),
            AErrorMessage);
    case ffHtml:
        return WriteExportFile(
            APath, Utf8WithByteOrderMark(TReferenceDocumentExporter::HtmlDocument(ASet, ADocument)),
            AErrorMessage);
    case ffPdf: break;
    }
    THtmlToPdfExporter exporter;
    return exporter.Export(TReferenceDocumentExporter::HtmlDocument(ASet, ADocument), APath, AErrorMessage);
}

} // namespace

QString TReferenceDocumentExporter::CsvDocument(const TReferenceDocumentSet &ASet,
                                                const TReferenceDocument &ADocument)
{
    QStringList lines = {
        CsvLine({DocumentName(ADocument)}),
        CsvLine({u"Projekt"_s, ASet.ProjectName}),
        CsvLine({u"Katalogversion"_s, ASet.CatalogVersion}),
        CsvLine({u"Umfang"_s, ASet.Scope}),
        CsvLine({u"Erstellt"_s, DateTimeToGermanText(ASet.CreatedAt)}),
        QString(),
    };
    if (!ADocument.NotGeneratedReason.isEmpty())
        return JoinLines(lines << CsvLine({ADocument.NotGeneratedReason}));
    lines.reserve(lines.size() + 1 + ADocument.Rows.size());
    lines << CsvLine(ADocument.Columns);
    for (const TReferenceRow &row : ADocument.Rows)
        lines << CsvLine(row.Cells);
    return JoinLines(lines);
}

QString TReferenceDocumentExporter::HtmlDocument(const TReferenceDocumentSet &ASet,
                                                 const TReferenceDocument &ADocument)
{
    QStringList lines = HtmlHeadLines();
    lines << u"<h1>%1</h1>"_s.arg(EscapeHtml(DocumentName(ADocument)))
          << u"<p><b>Projekt:</b> %1<br><b>Katalogversion:</b> %2<br><b>Umfang:</b> %3</p>"_s.arg(
                 EscapeHtml(ASet.ProjectName), EscapeHtml(ASet.CatalogVersion), EscapeHtml(ASet.Scope))
          << u"<p><b>Erstellt:</b> %1</p>"_s.arg(EscapeHtml(DateTimeToGermanText(ASet.CreatedAt)));
    if (ADocument.NotGeneratedReason.isEmpty())
        AppendHtmlTable(lines, ADocument);
    else
        lines << u"<p>%1</p>"_s.arg(HtmlCellText(ADocument.NotGeneratedReason));
    lines << u"</body></html>"_s;
    return JoinLines(lines);
}

int TReferenceDocumentExporter::FileCount(const TReferenceDocumentSet &ASet,
                                          const TReferenceFormats &AFormats)
{
    return int(ASet.Documents.size() * Formats(AFormats).size());
}

bool TReferenceDocumentExporter::ExportSet(const TReferenceDocumentSet &ASet, const QString &AFolder,
                                           const TReferenceFormats &AFormats,
                                           const TFileWritten &AFileWritten, QString &AErrorMessage)
{
    AErrorMessage.clear();
    if (!PrepareFolder(AFolder, AErrorMessage))
        return false;
    const QDir folder(AFolder);
    for (const TReferenceDocument &document : ASet.Documents) {
        for (const TFileFormat format : Formats(AFormats)) {
            const QString path = folder.filePath(document.FileStem + u'.' + Extension(format));
            if (!WriteDocument(ASet, document, format, path, AErrorMessage))
                return false;
            if (AFileWritten)
                AFileWritten(path);
        }
    }
    return true;
}
