#include "StartupSequence.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "CatalogCheck.h"
#include "ModalSeam.h"
#include "f_login.h"
#include "f_main.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CLineBreak = u"\r\n"_s;

// The path for the message also when the data folder itself is what failed.
QString DatabasePathForMessage()
{
    try {
        return DatabasePath();
    } catch (const std::exception &) {
        return JoinPath(SpecialFolderPath(sfRoamingAppData), u"Velmora-Tools/ISMS/isms.db"_s);
    }
}

bool InitializeRemoteContext(TAppContext &AContext, const TAppSettings &ASettings)
{
    if (AContext.InitializeRemote(ASettings))
        return true;
    TModalSeam::ShowError(nullptr,
                          u"Verbindung zum Server fehlgeschlagen:"_s + CLineBreak + AContext.LastError());
    return false;
}

bool InitializeLocalContext(TAppContext &AContext)
{
    if (AContext.InitializeLocal())
        return true;
    TModalSeam::ShowError(nullptr, u"Datenbank konnte nicht geöffnet werden:"_s + CLineBreak +
                                       AContext.LastError() + CLineBreak + CLineBreak + u"Datei: "_s +
                                       DatabasePathForMessage());
    return false;
}

} // namespace

std::unique_ptr<TAppContext> TStartupSequence::PrepareContext()
{
    TAppSettings settings;
    if (!TLoginForm::ExecuteStartup(settings))
        return nullptr;
    auto context = std::make_unique<TAppContext>();
    context->SetLoginPrompter(&TLoginForm::PromptLogin);
    const bool initialized =
        settings.UseRemote ? InitializeRemoteContext(*context, settings) : InitializeLocalContext(*context);
    if (!initialized)
        return nullptr;
    (void)EnsureCatalogOrWarn(*context, nullptr);
    return context;
}

int TStartupSequence::Run()
{
    const std::unique_ptr<TAppContext> context = PrepareContext();
    if (!context)
        return 0;
    // The window goes before the context it uses.
    TMainForm window;
    window.SetAppContext(context.get());
    window.show();
    return QApplication::exec();
}
