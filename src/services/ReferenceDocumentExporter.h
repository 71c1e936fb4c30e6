#pragma once

// The reference documents as files in one folder, one file per document and format, named
// after the document ("A1-Strukturanalyse.csv"): CSV (UTF-8 with byte-order mark, CR LF,
// ";"), the HTML document, and a PDF printed from it as the report's PDF is. Each file
// carries the head of the set (project, catalog version, scope, time of creation) above
// the table; a document that is not generated carries its reason instead of a table.
//
// The time of creation stands on a line of its own and is all that differs between the
// files of two sets built from the same data, so two versions compare line by line.

#include "DomainTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TReferenceFormats
{
    bool Csv = false;
    bool Html = false;
    bool Pdf = false;

    bool Any() const { return Csv || Html || Pdf; }
};

class TReferenceDocumentExporter
{
  public:
    // Called with the path of every file once it is written.
    using TFileWritten = std::function<void(const QString &AFilePath)>;

    TReferenceDocumentExporter() = delete;

    static QString CsvDocument(const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument);
    static QString HtmlDocument(const TReferenceDocumentSet &ASet, const TReferenceDocument &ADocument);
    // How many files ExportSet writes.
    static int FileCount(const TReferenceDocumentSet &ASet, const TReferenceFormats &AFormats);
    // Creates AFolder when missing and writes the files of every document in AFormats, CSV,
    // HTML and PDF per document. Stops at the first failure: false with a German message
    // (naming the folder or the file) in AErrorMessage, which it clears first. Printing a
    // PDF needs what TReportExporter::ExportPdf needs and keeps the event loop running.
    [[nodiscard]] static bool ExportSet(const TReferenceDocumentSet &ASet, const QString &AFolder,
                                        const TReferenceFormats &AFormats, const TFileWritten &AFileWritten,
                                        QString &AErrorMessage);
};
