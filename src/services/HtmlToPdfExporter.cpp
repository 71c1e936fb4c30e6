#include "HtmlToPdfExporter.h"

#include "ExportFile.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt reports a failed print without a cause; the generic failure code keeps the form of
// the message that users and support know.
constexpr quint32 UnspecifiedPrintError = 0x80004005;

QString EngineUnavailableMessage()
{
    return u"Qt WebEngine konnte nicht initialisiert werden."_s;
}

QString LoadFailedMessage()
{
    return u"HTML konnte nicht geladen werden."_s;
}

QString PrintFailedMessage(quint32 ACode)
{
    return u"PDF-Export fehlgeschlagen (0x%1)."_s.arg(
        QString::number(ACode, 16).toUpper().rightJustified(8, u'0'));
}

QString TimeoutMessage()
{
    return u"PDF-Export: Zeitüberschreitung."_s;
}

// Qt WebEngine reports its start-up (sandbox off, no GPU back end) through Qt's message
// handler in the default category, which the logging rules cannot switch off without our
// own warnings. While the engine prints, only critical messages and our own categories
// ("isms.*") get through; the previous handler is back afterwards.
class TEngineMessageFilter
{
  public:
    TEngineMessageFilter() { FPrevious = qInstallMessageHandler(&Filter); }
    ~TEngineMessageFilter() { qInstallMessageHandler(FPrevious); }
    TEngineMessageFilter(const TEngineMessageFilter &) = delete;
    TEngineMessageFilter &operator=(const TEngineMessageFilter &) = delete;

  private:
    static void Filter(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage)
    {
        const bool ours = AContext.category && QByteArray(AContext.category).startsWith("isms.");
        if (!ours && AType != QtCriticalMsg && AType != QtFatalMsg)
            return;
        if (FPrevious)
            FPrevious(AType, AContext, AMessage);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(AType, AContext, AMessage)));
    }

    static inline QtMessageHandler FPrevious = nullptr;
};

// The engine needs a GUI application object; without one it would abort the process.
bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QPageLayout LandscapeLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

} // namespace

THtmlToPdfExporter::THtmlToPdfExporter(std::chrono::milliseconds ATimeout) : FTimeout(ATimeout) {}

THtmlToPdfExporter::~THtmlToPdfExporter()
{
    DestroyPage();
}

bool THtmlToPdfExporter::Export(const QString &AHtmlContent, const QString &APdfPath, QString &AErrorMessage)
{
    AErrorMessage.clear();
    FHtmlContent = AHtmlContent;
    FPdfPath = APdfPath;
    FErrorMessage.clear();
    FCompleted = false;
    FSuccess = false;
    {
        const TEngineMessageFilter quietEngine;
        Convert();
    }
    if (!FSuccess)
        AErrorMessage = FErrorMessage;
    return FSuccess;
}

void THtmlToPdfExporter::Convert()
{
    if (!HasGuiApplication()) {
        Complete(false, EngineUnavailableMessage());
        return;
    }
    // The document is loaded from a file: a document handed over in memory travels as a
    // data URL, which the engine refuses beyond 2 MB, and large reports exceed that.
    QTemporaryDir htmlFolder;
    if (!htmlFolder.isValid()) {
        Complete(false, u"Temporärer Ordner kann nicht angelegt werden. %1"_s.arg(htmlFolder.errorString()));
        return;
    }
    const QString htmlPath = htmlFolder.filePath(u"report.html"_s);
    QString errorMessage;
    if (!WriteExportFile(htmlPath, FHtmlContent.toUtf8(), errorMessage)) {
        Complete(false, errorMessage);
        return;
    }
    StartLoading(htmlPath);
    WaitForCompletion();
    // Before the folder goes: the engine may still be reading the file after a time-out.
    DestroyPage();
}

void THtmlToPdfExporter::StartLoading(const QString &AHtmlPath)
{
    // A profile of its own, off the record: printing leaves no cache or cookies behind.
    FProfile = std::make_unique<QWebEngineProfile>();
    FPage = std::make_unique<QWebEnginePage>(FProfile.get());
    QObject::connect(
        FPage.get(), &QWebEnginePage::loadFinished, FPage.get(), [this](bool AOk) { PageLoadFinished(AOk); },
        Qt::SingleShotConnection);
    QObject::connect(FPage.get(), &QWebEnginePage::renderProcessTerminated, FPage.get(),
                     [this] { Complete(false, LoadFailedMessage()); });
    FPage->load(QUrl::fromLocalFile(AHtmlPath));
}

void THtmlToPdfExporter::WaitForCompletion()
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [this] { Complete(false, TimeoutMessage()); });
    deadline.start(FTimeout);
    FWaitLoop = &loop;
    if (!FCompleted)
        loop.exec();
    FWaitLoop = nullptr;
}

void THtmlToPdfExporter::PageLoadFinished(bool AOk)
{
    if (!AOk) {
        Complete(false, LoadFailedMessage());
        return;
    }
    FPage->printToPdf([this](const QByteArray &APdf) { PdfPrinted(APdf); }, LandscapeLayout());
}

void THtmlToPdfExporter::PdfPrinted(const QByteArray &APdf)
{
    if (FCompleted)
        return;
    if (APdf.isEmpty()) {
        Complete(false, PrintFailedMessage(UnspecifiedPrintError));
        return;
    }
    QString errorMessage;
    const bool written = WriteExportFile(FPdfPath, APdf, errorMessage);
    Complete(written, errorMessage);
}

// The first outcome counts; whatever the engine reports after it is ignored.
void THtmlToPdfExporter::Complete(bool ASuccess, const QString &AErrorMessage)
{
    if (FCompleted)
        return;
    FCompleted = true;
    FSuccess = ASuccess;
    FErrorMessage = AErrorMessage;
    if (FWaitLoop)
        FWaitLoop->quit();
}

// The page goes before its profile, which must outlive every page that uses it.
void THtmlToPdfExporter::DestroyPage()
{
    FPage.reset();
    FProfile.reset();
}
