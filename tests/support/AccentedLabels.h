#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// Capitals whose accents reach highest, in the scripts of the interface's languages.
inline const QString accentedCapitals = QStringLiteral("ÅÄÖÜÉЙ");

// Gives every shown one-line label under `root` accented capitals ahead of its own text, lays the window
// out again, and lists the labels whose drawn text would reach above their top edge, where the accents
// are cut off.
inline QStringList labelsCuttingAccents(QWidget *root) {
    QList<QLabel *> labels;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->wordWrap() && !label->text().isEmpty() &&
            label->textFormat() == Qt::PlainText) {
            label->setText(accentedCapitals + label->text());
            labels.append(label);
        }
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    QStringList cut;
    for (const QLabel *label : labels) {
        const QFontMetrics metrics(label->font());
        const QRect content = label->contentsRect();
        int lineTop = content.top();
        if (label->alignment() & Qt::AlignVCenter)
            lineTop += (content.height() - metrics.height()) / 2;
        else if (label->alignment() & Qt::AlignBottom)
            lineTop = content.bottom() + 1 - metrics.height();
        const int inkTop = lineTop + metrics.ascent() + metrics.tightBoundingRect(accentedCapitals).top();
        if (inkTop < 0)
            cut.append(QStringLiteral("%1 by %2 px")
                           .arg(label->objectName().isEmpty() ? label->text() : label->objectName())
                           .arg(-inkTop));
    }
    return cut;
}
