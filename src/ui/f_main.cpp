/*
 * Binds the main window to an application context and routes every command through one wrapper,
 * which stores typed input first and shows any std::exception as an error. Binding activates the
 * window: it sets the mode, the relogin handler and the session timer, then reloads the catalog.
 * Closing saves input, layout and session state but never blocks.
 */
#include "f_main.h"

#include "AppContext.h"
#include "ModalSeam.h"
#include "StatusPanel.h"

#include <QCloseEvent>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

TMainForm::TMainForm(QWidget *AParent) : QMainWindow(AParent)
{
    setObjectName(u"f_main"_s);
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Once this is set, SetAppContext stores the context but no longer activates the window.
    FDestroying = true;
}

void TMainForm::FormCreate()
{
    FStatusTimer = new QTimer(this);
    FStatusTimer->setObjectName(u"FStatusTimer"_s);
    // 5000 ms.
    FStatusTimer->setInterval(5000);
    connect(FStatusTimer, &QTimer::timeout, this, &TMainForm::StatusTimerFired);
    BuildWindow();
    RestoreWindowLayout();
    UpdateProjectStatus();
    FStatusMode->SetText(u"Lokaler Modus"_s);
    UpdateUiState();
}

void TMainForm::SetAppContext(TAppContext *AContext)
{
    FState.Context = AContext;
    FState.Remote = AContext && AContext->IsRemote();
    // A null context only clears the binding. Activation runs through RunCommand, so its
    // exceptions appear as an error message.
    if (AContext && !FDestroying)
        RunCommand([this] { ActivateWithContext(); });
}

void TMainForm::ActivateWithContext()
{
    FState.Remote = FState.Context->IsRemote();
    if (FState.IsRemote()) {
        // Every new server session has a new client, which needs the handler again.
        FState.Context->SetReloginHandler([this] { return ReloginAndReactivate(); });
        // The minute's session check (CheckRemoteSession) is connected by the
        // server-session commands of the window.
        if (!FSessionTimer) {
            FSessionTimer = new QTimer(this);
            FSessionTimer->setObjectName(u"FSessionTimer"_s);
            // 60000 ms, one minute. The timer is created once and reused by later activations.
            FSessionTimer->setInterval(60000);
        }
        FSessionTimer->start();
    } else if (FSessionTimer) {
        FSessionTimer->stop();
    }
    UpdateModeStatus();
    ReloadCatalog();
    UpdateUiState();
}

bool TMainForm::ReloginAndReactivate()
{
    const bool renewed = FState.Context->PromptRelogin();
    if (renewed)
        ActivateWithContext();
    return renewed;
}

void TMainForm::RunCommand(const std::function<void()> &ACommand)
{
    // Capturing ACommand by reference works because RunFieldEvent calls it synchronously. Typed
    // input is stored before the command runs.
    RunFieldEvent([this, &ACommand] {
        StoreTypedInput();
        ACommand();
    });
}

void TMainForm::RunFieldEvent(const std::function<void()> &AEvent)
{
    // Only std::exception is caught; anything else propagates.
    try {
        AEvent();
    } catch (const std::exception &error) {
        TModalSeam::ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TMainForm::BindCommand(QAction *AAction, void (TMainForm::*ACommand)())
{
    connect(AAction, &QAction::triggered, this,
            [this, ACommand] { RunCommand([this, ACommand] { (this->*ACommand)(); }); });
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    // StoreTypedInput runs twice here, once from RunCommand and once in FormCloseQuery. An error
    // is shown, but the close still goes ahead.
    RunCommand([this] { FormCloseQuery(); });
    // Closing is always allowed: nothing must keep the user in the program.
    AEvent->accept();
}

void TMainForm::FormCloseQuery()
{
    StoreTypedInput();
    SaveWindowLayout();
    FState.SaveSessionState();
}

void TMainForm::endProgramm()
{
    close();
}
