#pragma once

// A well-formed Kompendium of one Baustein (SYS.1.1) with one requirement: replacing the full
// catalog with it would delete every other Baustein, which the import must have confirmed.

#include <QByteArray>
#include <QFile>
#include <QString>

inline const QByteArray OneBausteinKompendium =
    "<book><section><title>SYS.1.1 Allgemeiner Server</title><section>"
    "<title>SYS.1.1.A1 Regel</title><para>Text</para></section>"
    "</section></book>";

// False when APath cannot be written.
inline bool WriteOneBausteinKompendium(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) &&
           file.write(OneBausteinKompendium) == OneBausteinKompendium.size();
}
