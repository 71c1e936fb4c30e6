#include "GermanLanguage.h"
#include "StartupSequence.h"
#include "WebEnginePreparation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The report's PDF export runs Qt WebEngine in this process; it reads its settings
    // before the application object exists.
    PrepareWebEngineForProcess();
    QApplication application(argc, argv);
    InstallGermanLanguage();
    return TStartupSequence::Run();
}
