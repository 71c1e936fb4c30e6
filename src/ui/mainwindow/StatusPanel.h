#pragma once

// A panel of the status bar. Its text stays whole (text() and the tool tip carry all of
// it); when the window is too narrow, the panel shows the beginning with an ellipsis
// instead of cutting letters off or pushing the window wider than the screen.

#include <QLabel>

class TStatusPanel : public QLabel
{
    Q_OBJECT

  public:
    explicit TStatusPanel(const QString &AName, QWidget *AParent = nullptr);

    void SetText(const QString &AText);
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *AEvent) override;
};
