#pragma once

// Where the program keeps its per-user files: the data folder with the database and
// the settings file, and the default location of the Kompendium XML file.

#include <QString>

#include <stdexcept>

// Raised when the data folder cannot be created; the message names the folder.
class EAppPathError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

enum TSpecialFolder { sfRoamingAppData, sfDocuments };

// The user's special folder, ending in "/"; the empty text when the system has none.
QString SpecialFolderPath(TSpecialFolder AFolder);

// Exactly one "/" between the parts; an empty first part gives the second alone.
QString JoinPath(const QString &AFirst, const QString &ASecond);

// The per-user data folder under the roaming application-data folder, created on
// first use (with missing parents) and readable by its owner only. The empty text
// when there is no roaming folder, so that the file paths below become bare names.
// Throws EAppPathError when the folder cannot be created.
QString DataFolder();
QString DatabasePath();
QString SettingsPath();
QString DefaultKompendiumPath();
