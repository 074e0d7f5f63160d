#pragma once

#include "core/model/ModelEnums.h"

#include <QWidget>

class QLabel;

// The list region while a search matches none of the level's commands.
class NoSearchResults : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal glyphSize = 20;

    explicit NoSearchResults(QWidget *parent = nullptr);

    void setScale(UIScale scale);
    void retranslate();
    QLabel *message() const { return m_message; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_message;
};
