#include "FailureReasons.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A whole reason and its German text; "%1", "%2" take the pattern's captures.
struct TReasonText
{
    QRegularExpression Pattern;
    QString German;
    // The first capture lists alternatives in English: "'>'", "'a' or 'b'", "'a', 'b', or 'c'".
    bool Alternatives = false;
};

TReasonText Reason(const QString &APattern, const QString &AGerman, bool AAlternatives = false)
{
    return {QRegularExpression(u"^(?:"_s + APattern + u")$"_s), AGerman, AAlternatives};
}

const std::vector<TReasonText> &ReasonTexts()
{
    static const std::vector<TReasonText> texts = {
        // SQLite (sqlite3_errmsg)
        Reason(u"file is not a database"_s, u"Die Datei ist keine Datenbank."_s),
        Reason(u"database disk image is malformed"_s, u"Die Datenbankdatei ist beschädigt."_s),
        Reason(u"database is locked"_s,
               u"Die Datenbank ist von einem anderen Programm gesperrt; bitte später erneut versuchen."_s),
        Reason(u"database table is locked"_s, u"Eine Tabelle der Datenbank ist gesperrt."_s),
        Reason(u"attempt to write a readonly database"_s,
               u"Die Datenbank ist schreibgeschützt; Änderungen können nicht gespeichert werden."_s),
        Reason(u"disk I/O error"_s, u"Lese- oder Schreibfehler beim Zugriff auf die Datenbankdatei."_s),
        Reason(u"database or disk is full"_s, u"Die Datenbank oder der Datenträger ist voll."_s),
        Reason(u"unable to open database file"_s, u"Die Datenbankdatei kann nicht geöffnet werden."_s),
        Reason(u"out of memory"_s, u"Nicht genügend Arbeitsspeicher."_s),
        Reason(u"UNIQUE constraint failed: (.+)"_s,
               u"Ein Eintrag mit demselben Schlüssel ist schon vorhanden (%1)."_s),
        Reason(u"FOREIGN KEY constraint failed"_s,
               u"Ein verknüpfter Eintrag fehlt oder wird noch verwendet."_s),
        Reason(u"NOT NULL constraint failed: (.+)"_s, u"Ein Pflichtwert fehlt (%1)."_s),
        Reason(u"no such table: (.+)"_s, u"Der Datenbank fehlt die Tabelle „%1“."_s),
        Reason(u"no such column: (.+)"_s, u"Der Datenbank fehlt die Spalte „%1“."_s),
        // The operating system (strerror), as QFile and QSaveFile pass it on
        Reason(u"No such file or directory"_s, u"Die Datei oder der Ordner existiert nicht."_s),
        Reason(u"Permission denied"_s, u"Zugriff verweigert."_s),
        Reason(u"Operation not permitted"_s, u"Der Vorgang ist nicht erlaubt."_s),
        Reason(u"Is a directory"_s, u"Das Ziel ist ein Ordner."_s),
        Reason(u"Not a directory"_s, u"Ein Teil des Pfades ist kein Ordner."_s),
        Reason(u"No space left on device"_s, u"Auf dem Datenträger ist kein Platz mehr frei."_s),
        Reason(u"Disk quota exceeded"_s, u"Das Speicherkontingent ist erschöpft."_s),
        Reason(u"Read-only file system"_s, u"Das Dateisystem ist schreibgeschützt."_s),
        Reason(u"File name too long"_s, u"Der Dateiname ist zu lang."_s),
        Reason(u"Too many levels of symbolic links"_s,
               u"Zu viele verschachtelte symbolische Verknüpfungen."_s),
        Reason(u"Input/output error"_s, u"Lese- oder Schreibfehler beim Zugriff auf den Datenträger."_s),
        // QSaveFile
        Reason(u"Existing file (.+) is not writable"_s, u"Die vorhandene Datei %1 ist schreibgeschützt."_s),
        Reason(u"Filename refers to a directory"_s, u"Der Dateiname bezeichnet einen Ordner."_s),
        Reason(u"Writing canceled by application"_s, u"Das Schreiben wurde vom Programm abgebrochen."_s),
        Reason(u"Partial write\\. Partition full\\?"_s,
               u"Die Datei wurde nur teilweise geschrieben; der Datenträger ist vermutlich voll."_s),
        Reason(u"Unknown error"_s, u"Unbekannter Fehler."_s),
        // QXmlStreamReader
        Reason(u"Premature end of document\\."_s, u"Das Dokument endet vorzeitig."_s),
        Reason(u"Invalid document\\."_s, u"Ungültiges Dokument."_s),
        Reason(u"Extra content at end of document\\."_s,
               u"Nach dem Ende des Dokuments folgt weiterer Inhalt."_s),
        Reason(u"Opening and ending tag mismatch\\."_s, u"Start- und End-Tag passen nicht zusammen."_s),
        Reason(u"Start tag expected\\."_s, u"Ein Start-Tag wird erwartet."_s),
        Reason(u"Expected (.+), but got '(.*)'\\."_s, u"Erwartet wurde %1, gefunden wurde „%2“."_s, true),
        Reason(u"Unexpected '(.*)'\\."_s, u"Unerwartetes „%1“."_s),
        Reason(u"Expected character data\\."_s, u"Zeichendaten werden erwartet."_s),
        Reason(u"Entity '(.*)' not declared\\."_s, u"Die Entität „%1“ ist nicht deklariert."_s),
        Reason(u"Attribute '(.*)' redefined\\."_s, u"Das Attribut „%1“ ist mehrfach angegeben."_s),
        Reason(u"Namespace prefix '(.*)' not declared"_s,
               u"Das Namensraum-Präfix „%1“ ist nicht deklariert."_s),
        Reason(u"Invalid XML character\\."_s, u"Ungültiges XML-Zeichen."_s),
        Reason(u"Invalid XML name\\."_s, u"Ungültiger XML-Name."_s),
        Reason(u"Invalid character reference\\."_s, u"Ungültiger Zeichenverweis."_s),
        Reason(u"Encountered incorrectly encoded content\\."_s, u"Der Inhalt ist falsch kodiert."_s),
        Reason(u"Encoding (.*) is unsupported"_s, u"Die Kodierung %1 wird nicht unterstützt."_s),
        Reason(u"XML declaration not at start of document\\."_s,
               u"Die XML-Deklaration steht nicht am Anfang des Dokuments."_s),
        Reason(u"Sequence '\\]\\]>' not allowed in content\\."_s,
               u"Die Zeichenfolge „]]>“ ist im Inhalt nicht erlaubt."_s),
        Reason(u"Invalid XML version string\\.|Unsupported XML version\\."_s,
               u"Die XML-Version wird nicht unterstützt."_s),
        // QJsonParseError
        Reason(u"unterminated object"_s, u"Ein Objekt ist nicht abgeschlossen"_s),
        Reason(u"missing name separator"_s, u"Nach einem Namen fehlt der Doppelpunkt"_s),
        Reason(u"unterminated array"_s, u"Eine Liste ist nicht abgeschlossen"_s),
        Reason(u"missing value separator"_s, u"Zwischen zwei Werten fehlt das Komma"_s),
        Reason(u"illegal value"_s, u"Ungültiger Wert"_s),
        Reason(u"invalid termination by number"_s, u"Das Dokument endet mitten in einer Zahl"_s),
        Reason(u"illegal number"_s, u"Ungültige Zahl"_s),
        Reason(u"invalid escape sequence"_s, u"Ungültige Escape-Sequenz"_s),
        Reason(u"invalid UTF8 string"_s, u"Ungültige UTF-8-Zeichenkette"_s),
        Reason(u"unterminated string"_s, u"Eine Zeichenkette ist nicht abgeschlossen"_s),
        Reason(u"object is missing after a comma"_s, u"Nach einem Komma fehlt ein Eintrag"_s),
        Reason(u"too deeply nested document"_s, u"Das Dokument ist zu tief verschachtelt"_s),
        Reason(u"too large document"_s, u"Das Dokument ist zu groß"_s),
        Reason(u"garbage at the end of the document"_s,
               u"Nach dem Ende des Dokuments folgt weiterer Inhalt"_s),
    };
    return texts;
}

QString GermanAlternatives(QString AList)
{
    return AList.replace(u", or "_s, u" oder "_s).replace(u" or "_s, u" oder "_s);
}

// One call of arg, so that a capture holding "%2" is not taken for a placeholder.
QString FillIn(const TReasonText &AText, const QRegularExpressionMatch &AMatch)
{
    QString first = AMatch.captured(1);
    if (AText.Alternatives)
        first = GermanAlternatives(first);
    switch (AMatch.lastCapturedIndex()) {
    case 0: return AText.German;
    case 1: return AText.German.arg(first);
    default: return AText.German.arg(first, AMatch.captured(2));
    }
}

} // namespace

QString GermanFailureReason(const QString &AReason)
{
    const QString reason = AReason.trimmed();
    for (const TReasonText &text : ReasonTexts()) {
        const QRegularExpressionMatch match = text.Pattern.match(reason);
        if (match.hasMatch())
            return FillIn(text, match);
    }
    return AReason;
}
