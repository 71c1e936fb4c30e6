/*
 * Builds a new font on each call; the sans-serif hint guides Qt's font substitution.
 */
#include "UiFonts.h"

using namespace Qt::Literals::StringLiterals;

QFont DefaultUiFont()
{
    QFont font(u"Segoe UI"_s, 9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
