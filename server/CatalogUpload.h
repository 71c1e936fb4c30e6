#pragma once

// The files of one catalog upload, kept in a private temporary folder for the importer,
// which reads files. The form's field "file" is the catalog or profile; each field
// "reference-…" is a file the profile imports, named by its part's file name. Those
// names come from the client: they are only keys that the profile's references are
// matched against and never become paths; every file is stored under a name of our own.
// The folder and its files go with the object. A folder left behind by a process that was
// killed is removed at the next start (RemoveLeftovers): the folder's name carries the id of
// the process that made it.

#include "ApiAnswer.h"

#include <QHash>
#include <QTemporaryDir>

class TMultipartForm;

class TCatalogUpload
{
  public:
    TCatalogUpload();

    // Removes the upload folders in the temporary folder of processes that no longer run,
    // and only those that belong to this user; a folder it cannot remove stays.
    static void RemoveLeftovers();

    // 400 for a missing "file", a reference without a file name or a name sent twice;
    // 500 when the files cannot be stored.
    [[nodiscard]] TRefusal Save(const TMultipartForm &AForm);

    QString MainPath() const { return FMainPath; }
    // Referenced file name -> the stored file sent for it.
    const QHash<QString, QString> &References() const { return FReferences; }
    // AMessage with our stored files' paths replaced by the names they were sent under,
    // so that a refusal names the client's files.
    QString InSentNames(QString AMessage) const;

  private:
    TRefusal Store(const QString &AName, std::string_view AContent, const QString &ASentName, QString &APath);

    QTemporaryDir FFolder;
    QString FMainPath;
    QHash<QString, QString> FReferences;
    // Stored path -> the name it was sent under.
    QHash<QString, QString> FSentNames;
};
