#pragma once

// The Soll-Ist report as files: a semicolon-separated CSV file for spreadsheets
// (UTF-8 with byte-order mark, CR LF), the report's HTML document, and a PDF printed
// from that document. Rows are written in the order given.
//
// Every function clears AErrorMessage first and returns true on success; on failure it
// returns false with a German message (or the file error's text) in AErrorMessage. A
// file that cannot be written completely keeps its previous content.

#include "DomainTypes.h"

#include <QString>
#include <QVector>

class TReportExporter
{
  public:
    TReportExporter() = delete;

    [[nodiscard]] static bool ExportCsv(const QString &AFilePath, const QVector<TReportRow> &ARows,
                                        QString &AErrorMessage);
    [[nodiscard]] static bool ExportHtml(const QString &AFilePath, const TProject &AProject,
                                         const TReportSummary &ASummary, const QVector<TReportRow> &ARows,
                                         QString &AErrorMessage);
    // Prints the HTML document with Qt WebEngine; needs a QGuiApplication (see
    // PrepareWebEngineForProcess) and keeps its event loop running for up to 60 seconds.
    [[nodiscard]] static bool ExportPdf(const QString &AFilePath, const TProject &AProject,
                                        const TReportSummary &ASummary, const QVector<TReportRow> &ARows,
                                        QString &AErrorMessage);
};
