/*
 * A status bar label that keeps its full text and tool tip but paints the text elided to fit its
 * width.
 */
#include "StatusPanel.h"

#include <QPainter>
#include <QStyle>

TStatusPanel::TStatusPanel(const QString &AName, QWidget *AParent) : QLabel(AParent)
{
    setObjectName(AName);
    // Ignored width lets the layout shrink the panel below its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusPanel::SetText(const QString &AText)
{
    setText(AText);
    setToolTip(AText);
}

QSize TStatusPanel::minimumSizeHint() const
{
    // Never narrower than about eight average characters.
    return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()};
}

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}
