#include "ReferenceDocumentExporter.h"

#include "DomainTexts.h"
#include "ExportFile.h"
#include "ExportText.h"
#include "HtmlToPdfExporter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// A document's text on its way out: kept as a whole, or handed to a file in pieces of
// UTF-8, so that the files of a large project need no buffer of their size. A piece ends
// where an appended text ends, never inside a character.
class TTextOut
{
  public:
    // Without a device the text is kept.
    explicit TTextOut(QIODevice *ADevice = nullptr) : FDevice(ADevice)
    {
        if (FDevice)
            FText.reserve(PieceLength);
    }

    TTextOut &operator<<(QStringView AText)
    {
        FText += AText;
        if (FDevice && FText.size() >= PieceLength)
            Flush();
        return *this;
    }

    // Writes what is left to the device; false when any write failed.
    bool Finish()
    {
        Flush();
        return FWritten;
    }

    const QString &Text() const { return FText; }

  private:
    // Small enough to be reused by the allocator instead of mapped anew for every piece.
    static constexpr qsizetype PieceLength = 16 * 1024;

    void Flush()
    {
        const QByteArray bytes = FText.toUtf8();
        FWritten = FWritten && FDevice->write(bytes) == bytes.size();
        FText.resize(0);
    }

    QIODevice *FDevice;
    QString FText;
    bool FWritten = true;
};

QString DocumentName(const TReferenceDocument &ADocument)
{
    return ADocument.Code + u' ' + ADocument.Title;
}

// Fields that need nothing are appended as they are, without a copy.
void WriteCsvLine(TTextOut &AOut, const QStringList &AValues)
{
    for (qsizetype index = 0; index < AValues.size(); ++index) {
        if (index > 0)
            AOut << u";";
        const QString &value = AValues.at(index);
        if (NeedsCsvQuotes(value))
            AOut << EscapeCsvField(value);
        else
            AOut << value;
    }
    AOut << u"\r\n";
}

void WriteCsv(TTextOut &AOut, const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument)
{
    WriteCsvLine(AOut, {DocumentName(ADocument)});
    WriteCsvLine(AOut, {u"Projekt"_s, ASet.ProjectName});
    WriteCsvLine(AOut, {u"Katalogversion"_s, ASet.CatalogVersion});
    WriteCsvLine(AOut, {u"Umfang"_s, ASet.Scope});
    WriteCsvLine(AOut, {u"Erstellt"_s, DateTimeToGermanText(ASet.CreatedAt)});
    AOut << u"\r\n";
    if (!ADocument.NotGeneratedReason.isEmpty()) {
        WriteCsvLine(AOut, {ADocument.NotGeneratedReason});
        return;
    }
    WriteCsvLine(AOut, ADocument.Columns);
    for (const TReferenceRow &row : ADocument.Rows)
        WriteCsvLine(AOut, row.Cells);
}

// Whether a cell's text needs more than to be copied: entities or line breaks.
bool NeedsHtmlWork(const QString &AText)
{
    for (const QChar character : AText) {
        const char16_t code = character.unicode();
        if (code == u'&' || code == u'<' || code == u'>' || code == u'"' || code == u'\n')
            return true;
    }
    return false;
}

// Line breaks inside a cell (a justification of several lines) stay visible.
QString HtmlCellText(const QString &AText)
{
    QString text = EscapeHtml(AText);
    text.replace(u"\r\n"_s, u"<br>"_s);
    text.replace(u'\n', u"<br>"_s);
    return text;
}

// The cell's tags come ready-made: a large project's tables have hundreds of thousands of cells.
void WriteHtmlRow(TTextOut &AOut, const QStringList &ACells, QStringView AOpenTag, QStringView ACloseTag,
                  bool AOverdue)
{
    AOut << (AOverdue ? u"<tr class=\"overdue\">" : u"<tr>");
    for (const QString &cell : ACells) {
        AOut << AOpenTag;
        if (NeedsHtmlWork(cell))
            AOut << HtmlCellText(cell);
        else
            AOut << cell;
        AOut << ACloseTag;
    }
    AOut << u"</tr>";
}

void WriteHtml(TTextOut &AOut, const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument)
{
    AOut << JoinLines(HtmlHeadLines()
                      << u"<h1>%1</h1>"_s.arg(EscapeHtml(DocumentName(ADocument)))
                      << u"<p><b>Projekt:</b> %1<br><b>Katalogversion:</b> %2<br><b>Umfang:</b> %3</p>"_s.arg(
                             EscapeHtml(ASet.ProjectName), EscapeHtml(ASet.CatalogVersion),
                             EscapeHtml(ASet.Scope))
                      << u"<p><b>Erstellt:</b> %1</p>"_s.arg(
                             EscapeHtml(DateTimeToGermanText(ASet.CreatedAt))));
    if (!ADocument.NotGeneratedReason.isEmpty()) {
        AOut << u"<p>" << HtmlCellText(ADocument.NotGeneratedReason) << u"</p>\r\n</body></html>\r\n";
        return;
    }
    AOut << u"<table><thead>";
    WriteHtmlRow(AOut, ADocument.Columns, u"<th>", u"</th>", false);
    AOut << u"</thead><tbody>\r\n";
    for (const TReferenceRow &row : ADocument.Rows) {
        WriteHtmlRow(AOut, row.Cells, u"<td>", u"</td>", row.Overdue);
        AOut << u"\r\n";
    }
    AOut << u"</tbody></table>\r\n</body></html>\r\n";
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

// CSV and HTML go to the file piece by piece; the browser engine needs the whole document.
bool WriteDocument(const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument,
                   TFileFormat AFormat, const QString &APath, QString &AErrorMessage)
{
    if (AFormat == ffPdf) {
        THtmlToPdfExporter exporter;
        return exporter.Export(TReferenceDocumentExporter::HtmlDocument(ASet, ADocument), APath,
                               AErrorMessage);
    }
    return WriteExportFile(
        APath,
        [&](QIODevice &AFile) {
            const QByteArray byteOrderMark = Utf8ByteOrderMark();
            if (AFile.write(byteOrderMark) != byteOrderMark.size())
                return false;
            TTextOut out(&AFile);
            if (AFormat == ffCsv)
                WriteCsv(out, ASet, ADocument);
            else
                WriteHtml(out, ASet, ADocument);
            return out.Finish();
        },
        AErrorMessage);
}

} // namespace

QString TReferenceDocumentExporter::CsvDocument(const TReferenceDocumentSet &ASet,
                                                const TReferenceDocument &ADocument)
{
    TTextOut out;
    WriteCsv(out, ASet, ADocument);
    return out.Text();
}

QString TReferenceDocumentExporter::HtmlDocument(const TReferenceDocumentSet &ASet,
                                                 const TReferenceDocument &ADocument)
{
    TTextOut out;
    WriteHtml(out, ASet, ADocument);
    return out.Text();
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
