#pragma once

#include "core/model/ModelEnums.h"
#include "ui/common/RoundedTile.h"

#include <QWidget>

#include <optional>

class Spinner;

// The square slot at the start of a command row: a spinner while the command runs, a check mark just after
// it succeeded, otherwise its symbol on a tile in its tag colour.
class RowStatusView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { icon, running, succeeded };

    explicit RowStatusView(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    const QString &symbol() const { return m_symbol; }
    // Everything at once, so one change repaints once.
    void show(Mode mode, const QString &symbol, std::optional<CommandColorTag> tag);
    void setMetrics(qreal frameSize, qreal iconFontSize, qreal statusMarkFontSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mode m_mode = Mode::icon;
    QString m_symbol;
    std::optional<CommandColorTag> m_tag;
    qreal m_frameSize = 30;
    qreal m_iconFontSize = 14.5;
    qreal m_statusMarkFontSize = 17.5;
    Spinner *m_spinner;
};
