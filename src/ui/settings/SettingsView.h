#pragma once

#include "ui/settings/SettingsController.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QScrollArea;
class SettingsSection;
struct WindowEnvironment;

// The content of the settings window: one scrolling page of sections, in a fixed frame. It owns its
// controller; the window router keeps the view, so the transfer line outlives closing the window. Escape and
// Ctrl+W close the window while no picker, menu or dialog is open.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int frameWidth = 500;
    static constexpr int frameHeight = 680;

    explicit SettingsView(SettingsController::Services services, QWidget *parent = nullptr);
    ~SettingsView() override;

    // The view for the router's "settings" window, with the application's updater and the desktop's own
    // pickers and file manager.
    static QWidget *make(const WindowEnvironment &environment);

    SettingsController &controller() const { return *m_controller; }
    QList<SettingsSection *> sections() const { return m_sections; }
    // Every control that takes the keyboard, in Tab order.
    QList<QWidget *> focusChain() const;

    QSize sizeHint() const override { return {frameWidth, frameHeight}; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void logPlacesLater();
    void logPlaces() const;
    void logPickerRows(const QComboBox *picker) const;
    void keepInView(QWidget *focused);
    void bringIntoView(QWidget *line);

    SettingsController *m_controller;
    QScrollArea *m_scrollArea;
    QList<SettingsSection *> m_sections;
};
