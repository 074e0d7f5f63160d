#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate progress spinner: twelve spokes, the brightest going round. It turns only while it
// is shown.
class Spinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int spokes = 12;

    explicit Spinner(qreal side = 16, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_side;
    int m_step = 0;
    QTimer m_timer;
};
