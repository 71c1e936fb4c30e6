// The catalog of the window: loading it and importing a Kompendium file.

#include "f_main.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "ModalSeam.h"

using namespace Qt::Literals::StringLiterals;

// Loads the catalog through the session, then updates the window's state, since what the window
// offers depends on the catalog now held.
void TMainForm::ReloadCatalog()
{
    FSession->LoadCatalog();
    UpdateUiState();
}

// Reloads only when the catalog version the project asks for differs from the one loaded, so
// switching between projects on the same catalog costs no reload; the project commands call this
// after opening, creating or closing a project.
void TMainForm::FollowProjectCatalog()
{
    if (State().CatalogVersion() != State().LoadedCatalogVersion)
        ReloadCatalog();
}

void TMainForm::DoShowAbout()
{
    TModalSeam::ShowInformation(
        this, u"ISMS Werkzeug – ISMS nach IT-Grundschutz\r\n\r\n"
              "Mitgelieferter Katalog: Grundschutz++ (Anwenderkatalog, Methodik, Kernel und "
              "Risikomanagement) aus der Stand-der-Technik-Bibliothek des Bundesamts für Sicherheit in der "
              "Informationstechnik (BSI), unverändert, lizenziert unter Creative Commons Namensnennung – "
              "Weitergabe unter gleichen Bedingungen 4.0 International (CC BY-SA 4.0), "
              "https://creativecommons.org/licenses/by-sa/4.0/.\r\n\r\n"
              "Das IT-Grundschutz-Kompendium 2023 wird nicht mitgeliefert; es wird aus der vom BSI "
              "veröffentlichten XML-Datei geladen."_s);
}

void TMainForm::DoImportCatalog()
{
    // The filter lists XML and OSCAL JSON together first, so both kinds are offered without
    // switching the filter; an empty path means the dialog was cancelled.
    const QString path = TModalSeam::GetOpenFileName(
        this, u"Kataloge (*.xml *.json);;XML-Dateien (*.xml);;OSCAL-Dateien (*.json);;Alle Dateien (*.*)"_s,
        DefaultKompendiumPath());
    if (path.isEmpty())
        return;
    bool declined = false;
    // declined is shared by both confirmations, so after ImportCatalogFile returns false the
    // window can tell a refusal by the user apart from a failed import.
    const auto confirmRemoval = [this, &declined](int ARemoved, int AStored) {
        declined = !TModalSeam::Confirm(this, CatalogRemovalText(ARemoved, AStored) +
                                                  u"\n\nTrotzdem importieren?"_s);
        return !declined;
    };
    // In server mode the user sees every file that leaves the computer before it does.
    const auto confirmUpload = [this, &declined](const QStringList &AFiles) {
        declined = !TModalSeam::Confirm(this, u"Diese Dateien werden an den Server gesendet:\r\n\r\n"_s +
                                                  AFiles.join(u"\r\n"_s) + u"\r\n\r\nSenden?"_s);
        return !declined;
    };
    // The import calls back into confirmRemoval with the counts of removed and stored entries, and
    // into confirmUpload with the file list, before it changes anything.
    const bool imported = State().Context->ImportCatalogFile(path, confirmRemoval, confirmUpload);
    // The user said no; the catalog is as it was and nothing was sent.
    if (declined)
        return;
    // A failure that was not a refusal shows the context's last error and leaves the loaded
    // catalog untouched.
    if (!imported) {
        TModalSeam::ShowError(this, u"Import fehlgeschlagen: "_s + State().Context->LastError());
        return;
    }
    // The catalog is reloaded before the message, so the window already works with the new catalog
    // while the import notes are read.
    ReloadCatalog();
    QStringList lines{u"Katalog erfolgreich importiert."_s};
    lines += State().Context->ImportNotes();
    TModalSeam::ShowInformation(this, lines.join(u"\n\n"_s));
}
