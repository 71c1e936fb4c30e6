#pragma once

// The bounds every catalog import keeps, whatever the format, so that a hostile file costs
// no more than a small multiple of its own size:
//
// - Text: the records hold at most TextCharsPerInputByte characters of text per byte read,
//   counted as stored (identifiers, titles, texts, roles, group names). A text that reaches
//   several records grows the output beyond the input: a Kompendium paragraph inside nested
//   requirement sections, an OSCAL parameter that a text inserts many times, a long Baustein
//   identifier repeated in each of its requirements. An ordinary catalog stays below one
//   character per byte. The importers ask before they build a text, so a refused copy is
//   never made.
// - Records: at most MaxRecords Bausteine and requirements together, four times the
//   Kompendium; every record costs far more to hold and to store than its few bytes in a file.
// - Structure: at most MaxElements XML elements, or JSON objects and arrays, per file; the
//   readers spend time and memory on each (the Kompendium has 27,000 elements, the Kernel
//   catalog 15,000 objects and arrays), whether or not a record comes of it.
// - Nesting: requirements (Kompendium sections, OSCAL controls) nest at most MaxNestingLevels
//   deep, and so do OSCAL groups and parts; the published catalogs use four levels at most.
// - Cancelling: the importers ask between records whether the caller wants them to stop (the
//   server when it shuts down) and then give up with CancelledText.
//
// The Take functions count and answer with the German refusal, empty while the import fits.
// One per import; not shared between threads.

#include "DomainTypes.h"

#include <QString>

#include <functional>

class TImportBudget
{
  public:
    static constexpr int TextCharsPerInputByte = 2;
    static constexpr int MaxRecords = 10000;
    static constexpr int MaxElements = 200000;
    static constexpr int MaxNestingLevels = 8;

    // True when the import is to stop.
    using TCancelCheck = std::function<bool()>;

    // AInputName names the input in refusals, e.g. "die Datei".
    TImportBudget(qint64 AInputBytes, const QString &AInputName, TCancelCheck ACancelCheck = {});

    // A further file read for the same import (a profile's catalogs).
    void AddInput(qint64 ABytes);
    qint64 InputBytes() const { return FInputBytes; }
    // Characters of text still allowed.
    qint64 Remaining() const { return FInputBytes * TextCharsPerInputByte - FSpentChars; }

    [[nodiscard]] QString Take(const TBaustein &ABaustein);
    [[nodiscard]] QString Take(const TRequirement &ARequirement);
    // AChars more text of the record AWhere names ("Anforderung APP.1.A1").
    [[nodiscard]] QString TakeText(qint64 AChars, const QString &AWhere);
    [[nodiscard]] bool IsCancelled() const { return FCancelCheck && FCancelCheck(); }

    // "Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (AWhere)."
    QString TextRefusal(const QString &AWhere) const;
    // AWhat in the plural: "Anforderungen sind tiefer als 8 Ebenen ineinander verschachtelt."
    static QString NestingRefusal(const QString &AWhat);
    static QString CancelledText();

    // The characters a record holds in its text fields.
    static qint64 StoredChars(const TBaustein &ABaustein);
    static qint64 StoredChars(const TRequirement &ARequirement);

  private:
    QString TakeRecord(qint64 AChars, const QString &AWhere);

    qint64 FInputBytes;
    qint64 FSpentChars = 0;
    int FRecords = 0;
    QString FInputName;
    TCancelCheck FCancelCheck;
};
