#pragma once

// Finds the modal verbs of a requirement text (MUSS, SOLLTE, DARF NICHT, ...) and
// says how each is to be formatted. Pure: the user interface applies the ranges to
// its rich-text control, so this layer needs no widgets.

#include <QString>
#include <QVector>

// 0xRRGGBB.
using TRgbColor = quint32;

// One run of characters to format. Ranges come in the order they are to be
// applied; a later range formats over an earlier one that overlaps it.
struct THighlightRange
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    TRgbColor Color = 0;
    bool Bold = false;
    bool Italic = false;
};

class TRequirementTextFormatter
{
  public:
    TRequirementTextFormatter() = delete;

    // Ranges as character offsets into AText: for each rule in table order all its
    // whole-word, case-insensitive matches from left to right. A word counts only
    // when no letter, umlaut or "ß" touches it, so MUSS is not found inside MUSSTE.
    static QVector<THighlightRange> HighlightRanges(const QString &AText);
    // The same ranges in the positions of a text document built from AText, which
    // stores a CR LF line break as one character: every CR LF before a position moves it
    // back by one. Without CR LF the ranges come back unchanged.
    static QVector<THighlightRange> ToDocumentPositions(const QString &AText,
                                                        const QVector<THighlightRange> &ARanges);
};
