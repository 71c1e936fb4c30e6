#pragma once

// Shows a requirement text in a rich-text control with its modal verbs coloured and
// emboldened as TRequirementTextFormatter finds them. The formatter decides the ranges;
// this only applies them to the widget.

#include <QString>

class QTextEdit;

class TRichEditHighlighter
{
  public:
    TRichEditHighlighter() = delete;

    // Replaces the control's content by AText in the window-text colour and plain
    // style, then formats every range in order, so the last matching rule decides.
    static void ApplyToRichEdit(QTextEdit *ARichEdit, const QString &AText);
};
