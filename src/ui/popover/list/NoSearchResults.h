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
    // Takes the message's colour from the palette now in force.
    void retint();
    QLabel *message() const { return m_message; }

private:
    QLabel *m_message;
};
