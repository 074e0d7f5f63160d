#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>

// A dark desktop's colours, for the screenshot tools that show the windows as a user of a dark theme sees
// them: the palette the application would get from such a desktop.
inline void useDarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(38, 38, 40));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Text, QColor(235, 235, 240));
    dark.setColor(QPalette::Button, QColor(50, 50, 52));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    QApplication::setPalette(dark);
}

// The screenshot tools' optional last argument: "dark" draws in the dark palette, anything else (or none) in
// the desktop's own.
inline void usePaletteNamed(const QString &argument) {
    if (argument == QLatin1String("dark"))
        useDarkPalette();
}
