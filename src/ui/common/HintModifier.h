#pragma once

#include "ui/common/DelayScheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class HintOverlay;

// The hover timing of one hinted control: shown 0.5 s after the pointer enters, hidden when it leaves.
class HintModifier : public QObject {
    Q_OBJECT

public:
    HintModifier(QWidget *control, const QString &text);
    ~HintModifier() override;

    QWidget *control() const { return m_control; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isShown() const { return m_isShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancelPending();
    void show();

    QWidget *m_control;
    QString m_text;
    bool m_isShown = false;
    std::optional<DelayScheduler::Handle> m_pending;
    QPointer<HintOverlay> m_pendingOverlay;
};
