/*
 * Creates the main window, binds it to the application context and runs every command through one
 * gate. RunCommand stores typed detail input and then goes through RunFieldEvent, which shows the
 * busy pointer, counts nested commands, turns a std::exception into an error dialog and, once the
 * outermost command ends, runs a reactivation that was asked for meanwhile. Closing stores input,
 * layout and selection and is never refused.
 */
#include "f_main.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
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
    // SetAppContext checks this flag, so a context set while the window is being destroyed starts
    // no activation.
    FDestroying = true;
}

void TMainForm::FormCreate()
{
    FSession = new TProjectSession(this);
    FSession->setObjectName(u"FSession"_s);
    FStatusTimer = new QTimer(this);
    FStatusTimer->setObjectName(u"FStatusTimer"_s);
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
    // The session is bound even to a null context; activation runs only for a non-null one.
    FSession->Bind(AContext);
    if (AContext && !FDestroying)
        RunCommand([this] { ActivateWithContext(); });
}

void TMainForm::ActivateWithContext()
{
    // Binds to whatever context the state holds now, because this also runs again after a session
    // renewal.
    FSession->Bind(State().Context);
    if (State().IsRemote()) {
        InstallReloginHandler();
        StartSessionTimer();
    } else if (FSessionTimer) {
        FSessionTimer->stop();
    }
    UpdateModeStatus();
    ReloadCatalog();
    UpdateUiState();
}

void TMainForm::RunCommand(const std::function<void()> &ACommand)
{
    RunFieldEvent([this, &ACommand] {
        FRequirementPanel->StoreTypedInput();
        ACommand();
    });
}

void TMainForm::RunFieldEvent(const std::function<void()> &AEvent)
{
    // Every command may wait on the database or the server; its prompts show the normal pointer.
    const TBusyCursor busy;
    // Nested commands raise the depth further; only the outermost one brings it back to 0.
    ++FCommandDepth;
    try {
        AEvent();
    } catch (const std::exception &error) {
        TModalSeam::ShowError(this, QString::fromUtf8(error.what()));
    }
    --FCommandDepth;
    // A session renewed in the middle of a command takes effect once the command is done.
    if (FCommandDepth == 0 && std::exchange(FReactivateAfterCommand, false))
        RunFieldEvent([this] { ActivateWithContext(); });
}

void TMainForm::BindCommand(QAction *AAction, void (TMainForm::*ACommand)())
{
    connect(AAction, &QAction::triggered, this,
            [this, ACommand] { RunCommand([this, ACommand] { (this->*ACommand)(); }); });
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    RunCommand([this] { FormCloseQuery(); });
    // Closing is always allowed: nothing must keep the user in the program.
    AEvent->accept();
}

void TMainForm::FormCloseQuery()
{
    FRequirementPanel->StoreTypedInput();
    SaveWindowLayout();
    FSession->SaveSelection();
}

void TMainForm::endProgramm()
{
    close();
}
