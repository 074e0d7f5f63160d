#pragma once

#include <QLoggingCategory>
#include <QWidget>

// Which question is shown for which command, at debug level, for the end-to-end tests. Values are named
// only by a digest: they may hold what must not be written to a log.
Q_DECLARE_LOGGING_CATEGORY(panelLog)

// The rounded, faintly filled frame every question of the popover is drawn on: under a row, or about the
// browsed folder under the trail.
class PanelFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 8;

    explicit PanelFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
