#include "UiFonts.h"

QFont DefaultUiFont()
{
    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
