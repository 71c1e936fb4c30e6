/*
 * Gives each menu item a mnemonic by stripping any old marker, picking the first letter not yet
 * taken in this menu and putting "&" before it. Taken letters are compared in lower case, so after
 * "Datei" takes D, "drucken" cannot take d and gets r.
 */
#include "Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {
QString WithoutMarker(QString AText)
{
    // "&&" stands for a shown ampersand and stays.
    AText.replace(u"&&"_s, u"\x01"_s);
    AText.remove(u'&');
    AText.replace(u"\x01"_s, u"&&"_s);
    return AText;
}

// Word starts first, then any other letter: the position of the first free letter, or -1.
qsizetype FreeLetter(const QString &ACaption, const QSet<QChar> &AUsed)
{
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype i = 0; i < ACaption.size(); ++i) {
            const QChar letter = ACaption.at(i);
            // Any non-alphanumeric character before a letter makes it a word start, e.g. the O in
            // "Neu/Offen".
            const bool wordStart = i == 0 || !ACaption.at(i - 1).isLetterOrNumber();
            if (letter.isLetterOrNumber() && (wordStart || !wordStartsOnly) &&
                !AUsed.contains(letter.toLower()))
                return i;
        }
    }
    return -1;
}
} // namespace

void AssignMnemonics(QMenu *AMenu)
{
    QSet<QChar> used;
    for (QAction *action : AMenu->actions()) {
        if (action->isSeparator())
            continue;
        const QString caption = WithoutMarker(action->text());
        const qsizetype position = FreeLetter(caption, used);
        // With no free letter, the caption is set without any marker, so this item has no
        // mnemonic.
        if (position < 0) {
            action->setText(caption);
            continue;
        }
        used.insert(caption.at(position).toLower());
        action->setText(caption.left(position) + u'&' + caption.mid(position));
    }
}

QString VisibleCaption(const QAction *AAction)
{
    return WithoutMarker(AAction->text());
}
