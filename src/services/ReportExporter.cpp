/*
 * Turns report rows into the three export formats. CSV and HTML are each built as one string by
 * the local helpers and passed through Utf8WithByteOrderMark to WriteExportFile. The PDF path
 * builds the same HTML string and hands it to THtmlToPdfExporter instead of writing it itself.
 * HtmlDocument stamps the creation time from TClock, so two exports of the same rows differ only
 * in that line.
 */
#include "ReportExporter.h"

#include "Clock.h"
#include "DomainTexts.h"
#include "ExportFile.h"
#include "ExportText.h"
#include "HtmlToPdfExporter.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Twelve fields in the same order as the header line in CsvDocument. Every text field goes through
// EscapeCsvField; the measure count and the Ja/Nein flag are produced here and hold no semicolon,
// so they are joined unescaped.
QString CsvLine(const TReportRow &ARow)
{
    const QStringList fields = {
        EscapeCsvField(ARow.TargetObjectName),
        EscapeCsvField(ARow.BausteinExternalId),
        EscapeCsvField(ARow.BausteinTitle),
        EscapeCsvField(ARow.RequirementExternalId),
        EscapeCsvField(ARow.RequirementTitle),
        EscapeCsvField(ARow.Level),
        EscapeCsvField(ApplicabilityStatusToText(ARow.Applicability)),
        EscapeCsvField(AssessmentStatusToText(ARow.Status)),
        EscapeCsvField(ARow.Responsible),
        EscapeCsvField(DateToGermanText(ARow.DueDate)),
        QString::number(ARow.MeasureCount),
        ARow.Overdue ? u"Ja"_s : u"Nein"_s,
    };
    return fields.join(u';');
}

QString CsvDocument(const QVector<TReportRow> &ARows)
{
    // These column names must stay in step with the field order in CsvLine; adding a column means
    // changing both places.
    QStringList lines = {
        u"Zielobjekt;Baustein;Baustein-Titel;Anforderung;Titel;Stufe;Anwendbarkeit;Status;Verantwortlich;Frist;Maßnahmen;Überfällig"_s};
    lines.reserve(ARows.size() + 1);
    for (const TReportRow &row : ARows)
        lines.append(CsvLine(row));
    return JoinLines(lines);
}

QString HtmlCell(const QString &AContent)
{
    return u"<td>"_s + AContent + u"</td>"_s;
}

QString HtmlTextCell(const QString &AText)
{
    return HtmlCell(EscapeHtml(AText));
}

QString HtmlSummaryLine(const TReportSummary &ASummary)
{
    // The numbers are formatted first so that the multi-argument arg() fills %1 to %7 in one pass,
    // and a substituted text is never scanned for placeholders again.
    return u"<p>Anforderungen gesamt: %1 &nbsp;|&nbsp; Offen: %2 &nbsp;|&nbsp; Teilweise: %3 &nbsp;|&nbsp; "
           u"Erfüllt: %4 &nbsp;|&nbsp; Entfällt: %5 &nbsp;|&nbsp; Überfällig: %6 &nbsp;|&nbsp; Maßnahmen: %7</p>"_s
               .arg(QString::number(ASummary.TotalRequirements), QString::number(ASummary.OpenCount),
                    QString::number(ASummary.PartialCount), QString::number(ASummary.FulfilledCount),
                    QString::number(ASummary.NotApplicableCount), QString::number(ASummary.OverdueCount),
                    QString::number(ASummary.MeasureCount));
}

// Eight cells per row, matching the eight header columns; unlike the CSV, Baustein title and
// applicability are left out. Requirement id and title are escaped separately and then share one
// cell. Overdue rows carry the class overdue.
void AppendHtmlRow(QStringList &ALines, const TReportRow &ARow)
{
    ALines << (ARow.Overdue ? u"<tr class=\"overdue\">"_s : u"<tr>"_s) << HtmlTextCell(ARow.TargetObjectName)
           << HtmlTextCell(ARow.BausteinExternalId)
           << u"<td>%1 - %2</td>"_s.arg(EscapeHtml(ARow.RequirementExternalId),
                                        EscapeHtml(ARow.RequirementTitle))
           << HtmlTextCell(ARow.Level) << HtmlTextCell(AssessmentStatusToText(ARow.Status))
           << HtmlTextCell(ARow.Responsible) << HtmlTextCell(DateToGermanText(ARow.DueDate))
           << HtmlCell(QString::number(ARow.MeasureCount)) << u"</tr>"_s;
}

QString HtmlDocument(const TProject &AProject, const TReportSummary &ASummary,
                     const QVector<TReportRow> &ARows)
{
    // The time comes from TClock in day.month.year form and is escaped like every other inserted
    // text.
    const QString createdAt = TClock::CurrentDateTime().toString(u"dd.MM.yyyy HH:mm"_s);
    QStringList lines = HtmlHeadLines();
    lines << QStringList{
        u"<h1>Soll-Ist-Bericht</h1>"_s,
        u"<p><b>Projekt:</b> %1<br><b>Erstellt:</b> %2</p>"_s.arg(EscapeHtml(AProject.Name),
                                                                  EscapeHtml(createdAt)),
        HtmlSummaryLine(ASummary),
        u"<table><thead><tr>"_s,
        u"<th>Zielobjekt</th><th>Baustein</th><th>Anforderung</th>"_s,
        u"<th>Stufe</th><th>Status</th><th>Verantwortlich</th>"_s,
        u"<th>Frist</th><th>Maßn.</th></tr></thead><tbody>"_s,
    };
    // Each row adds ten entries (the opening tr, eight cells and the closing tr), plus one for the
    // closing tags.
    lines.reserve(lines.size() + 10 * ARows.size() + 1);
    for (const TReportRow &row : ARows)
        AppendHtmlRow(lines, row);
    lines << u"</tbody></table></body></html>"_s;
    return JoinLines(lines);
}

} // namespace

bool TReportExporter::ExportCsv(const QString &AFilePath, const QVector<TReportRow> &ARows,
                                QString &AErrorMessage)
{
    AErrorMessage.clear();
    // The byte-order mark lets programs that look for it read the umlauts in header and data as
    // UTF-8.
    return WriteExportFile(AFilePath, Utf8WithByteOrderMark(CsvDocument(ARows)), AErrorMessage);
}

bool TReportExporter::ExportHtml(const QString &AFilePath, const TProject &AProject,
                                 const TReportSummary &ASummary, const QVector<TReportRow> &ARows,
                                 QString &AErrorMessage)
{
    AErrorMessage.clear();
    return WriteExportFile(AFilePath, Utf8WithByteOrderMark(HtmlDocument(AProject, ASummary, ARows)),
                           AErrorMessage);
}

bool TReportExporter::ExportPdf(const QString &AFilePath, const TProject &AProject,
                                const TReportSummary &ASummary, const QVector<TReportRow> &ARows,
                                QString &AErrorMessage)
{
    AErrorMessage.clear();
    THtmlToPdfExporter exporter;
    // The exporter gets the HTML as a string, so no intermediate HTML file is written; it exists
    // only for this call.
    return exporter.Export(HtmlDocument(AProject, ASummary, ARows), AFilePath, AErrorMessage);
}
