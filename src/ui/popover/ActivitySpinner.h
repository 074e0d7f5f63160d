#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The small indeterminate progress indicator: a turning ring of ticks, centred in its slot. It turns only
// while it is shown.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal diameter = 16;
    static constexpr int turnMilliseconds = 1000;

    explicit ActivitySpinner(QWidget *parent = nullptr);

    bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_turn;
};
