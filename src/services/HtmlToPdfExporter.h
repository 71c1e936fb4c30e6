#pragma once

// Prints one HTML document to a PDF file with Qt WebEngine: A4 landscape, no header
// and footer. An instance serves one Export call.
//
// Export waits for the engine's completion signals at most for the time-out while it
// keeps the event loop running, so other events, user input included, are handled
// meanwhile; a second conversion must not be started from one of them. Needs a
// QGuiApplication created after PrepareWebEngineForProcess (WebEnginePreparation.h).
// Everything the engine was given is destroyed before Export returns, also after a
// time-out, so nothing arrives later. While Export runs, only critical messages and the
// "isms.*" categories reach Qt's message handler: the engine reports its start-up there.

#include <QString>

#include <chrono>
#include <memory>

class QByteArray;
class QEventLoop;
class QWebEnginePage;
class QWebEngineProfile;

class THtmlToPdfExporter
{
  public:
    static constexpr std::chrono::milliseconds DefaultTimeout{60000};

    explicit THtmlToPdfExporter(std::chrono::milliseconds ATimeout = DefaultTimeout);
    ~THtmlToPdfExporter();
    THtmlToPdfExporter(const THtmlToPdfExporter &) = delete;
    THtmlToPdfExporter &operator=(const THtmlToPdfExporter &) = delete;

    // Clears AErrorMessage first; on failure returns false with a German message or the
    // file error's text in AErrorMessage.
    [[nodiscard]] bool Export(const QString &AHtmlContent, const QString &APdfPath, QString &AErrorMessage);

  private:
    void Convert();
    void StartLoading(const QString &AHtmlPath);
    void WaitForCompletion();
    void PageLoadFinished(bool AOk);
    void PdfPrinted(const QByteArray &APdf);
    void Complete(bool ASuccess, const QString &AErrorMessage = {});
    void DestroyPage();

    std::chrono::milliseconds FTimeout;
    std::unique_ptr<QWebEngineProfile> FProfile;
    std::unique_ptr<QWebEnginePage> FPage;
    QEventLoop *FWaitLoop = nullptr;
    QString FHtmlContent;
    QString FPdfPath;
    QString FErrorMessage;
    bool FCompleted = false;
    bool FSuccess = false;
};
