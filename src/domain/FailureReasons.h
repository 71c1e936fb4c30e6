#pragma once

// SQLite, Qt's XML and JSON readers and the file system give their reasons in English.
// Users read them in German: the common ones are said in German, every other one is kept
// as it came, so that nothing of it is lost. This is the one place for that; the storage,
// the importers, the exports and the server all report these reasons through it.

#include <QString>

// AReason as SQLite, a Qt reader or a file operation gave it. The German text for a known reason;
// any other text unchanged (also one that is German already, as Qt's translated texts are).
QString GermanFailureReason(const QString &AReason);
