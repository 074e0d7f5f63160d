#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

// A desktop on the test's display as users have one: the openbox window manager and, when asked, a tint2
// panel with a tray, each configured in a private folder and ended with the session. Queries of the window
// system go through the same command-line tools a user would type.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession() {
        stopPanel();
        stop(m_xfcePanel);
        stop(m_windowManager);
    }
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // The first program the session needs that the machine lacks; empty when all are there.
    static QString missingProgram() {
        for (const char *program : {"openbox", "tint2", "wmctrl", "xdotool", "xprop", "xmessage"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return QString::fromLatin1(program);
        }
        return {};
    }

    // True once openbox manages the display.
    bool startWindowManager() { return startWindowManager(QStringLiteral("openbox"), {}, "Openbox"); }
    // True once `program`, started with `arguments`, manages the display under `name`, the name it gives
    // itself; the window manager that ran before is ended first.
    bool startWindowManager(const QString &program, const QStringList &arguments, const QByteArray &name) {
        stopWindowManager();
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->setProcessEnvironment(systemDataEnvironment());
        m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager->setStandardOutputFile(qEnvironmentVariable("HOME") + '/' + program + ".log");
        m_windowManager->start(program, arguments);
        return QTest::qWaitFor(
            [&] {
                return m_windowManager->state() != QProcess::NotRunning &&
                       run("wmctrl", {"-m"}).contains("Name: " + name + '\n');
            },
            60'000);
    }
    // i3 with a configuration of the test's own, `lines` after the line that tells i3 the format (without
    // it i3 would convert the file and add a bar of its own).
    bool startI3(const QByteArray &lines) {
        const QString config = qEnvironmentVariable("HOME") + QStringLiteral("/i3/config");
        return TestSupport::writeFile(config, "# i3 config file (v4)\n" + lines) &&
               startWindowManager(QStringLiteral("i3"), {QStringLiteral("-c"), config}, "i3");
    }
    // Ends the window manager and waits until the display has none.
    void stopWindowManager() {
        if (!m_windowManager)
            return;
        stop(m_windowManager);
        std::ignore = QTest::qWaitFor([] { return run("wmctrl", {"-m"}).isEmpty(); }, 15'000);
    }

    // A panel filling the `edge` ("top" or "bottom") of the screen in `colour` ("#rrggbb"), holding only a
    // tray; true once the tray is there for icons to embed in.
    bool startPanel(const QString &edge, const QString &colour) {
        stopPanel();
        const QString config =
            qEnvironmentVariable("HOME") + QStringLiteral("/tint2/%1-%2.tint2rc").arg(edge, colour.mid(1));
        const QString text =
            QStringLiteral("rounded = 0\nborder_width = 0\nbackground_color = %1 100\n"
                           "border_color = %1 100\n"
                           "panel_items = S\npanel_position = %2 center horizontal\n"
                           "panel_size = 100% %3\npanel_margin = 0 0\npanel_padding = 4 0 4\n"
                           "panel_background_id = 1\npanel_layer = top\n"
                           "strut_policy = follow_size\nsystray_padding = 0 0 4\n"
                           "systray_background_id = 1\nsystray_icon_size = %4\n"
                           "systray_icon_asb = 100 0 0\ndisable_transparency = 1\n")
                .arg(colour, edge)
                .arg(panelHeight)
                .arg(iconSize);
        if (!TestSupport::writeFile(config, text.toUtf8()))
            return false;
        m_panel = std::make_unique<QProcess>();
        m_panel->setProcessEnvironment(systemDataEnvironment());
        m_panel->setProcessChannelMode(QProcess::MergedChannels);
        m_panel->setStandardOutputFile(qEnvironmentVariable("HOME") + QStringLiteral("/tint2.log"),
                                       QIODevice::Append);
        m_panel->start(QStringLiteral("tint2"), {QStringLiteral("-c"), config});
        return QTest::qWaitFor([this] { return m_panel->state() != QProcess::NotRunning && trayOwned(); },
                               60'000);
    }
    void stopPanel() {
        stop(m_panel);
        // The next panel takes the tray only once this one has let it go.
        std::ignore = QTest::qWaitFor([] { return !trayOwned(); }, 15'000);
    }

    // --- Xfce: the xfwm4 window manager and an xfce4-panel whose tray speaks StatusNotifierItem over the
    // session bus. The panel keeps its settings in xfconf, which the bus starts in the test's private
    // configuration folder. ---
    static QString missingXfceProgram() {
        for (const char *program : {"xfwm4", "xfce4-panel", "wmctrl", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return QString::fromLatin1(program);
        }
        return {};
    }
    // True once xfwm4 manages the display.
    bool startXfwm() {
        return startWindowManager(QStringLiteral("xfwm4"), {QStringLiteral("--compositor=off")}, "Xfwm4");
    }
    // One panel of `panelHeight` across the `edge` ("top" or "bottom") of the screen: a blank stretch,
    // then the tray at the right end. True once its notifier host is on the bus.
    bool startXfcePanel(const QString &edge) {
        const QString folder =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<channel name=\"xfce4-panel\" version=\"1.0\">\n"
                           "<property name=\"configver\" type=\"int\" value=\"2\"/>\n"
                           "<property name=\"panels\" type=\"array\"><value type=\"int\" value=\"1\"/>\n"
                           "<property name=\"panel-1\" type=\"empty\">\n"
                           "<property name=\"position\" type=\"string\" value=\"p=%1;x=0;y=0\"/>\n"
                           "<property name=\"length\" type=\"uint\" value=\"100\"/>\n"
                           "<property name=\"position-locked\" type=\"bool\" value=\"true\"/>\n"
                           "<property name=\"size\" type=\"uint\" value=\"%2\"/>\n"
                           "<property name=\"plugin-ids\" type=\"array\"><value type=\"int\" value=\"1\"/>"
                           "<value type=\"int\" value=\"2\"/></property>\n"
                           "</property></property>\n"
                           "<property name=\"plugins\" type=\"empty\">\n"
                           "<property name=\"plugin-1\" type=\"string\" value=\"separator\">"
                           "<property name=\"expand\" type=\"bool\" value=\"true\"/>"
                           "<property name=\"style\" type=\"uint\" value=\"0\"/></property>\n"
                           "<property name=\"plugin-2\" type=\"string\" value=\"systray\"/>\n"
                           "</property>\n</channel>\n")
                .arg(edge == QLatin1String("top") ? 6 : 10)
                .arg(panelHeight);
        if (!TestSupport::writeFile(folder + QStringLiteral("/xfce4-panel.xml"), text.toUtf8()))
            return false;
        m_xfcePanel = std::make_unique<QProcess>();
        // Its tray needs the system's icon themes.
        m_xfcePanel->setProcessEnvironment(systemDataEnvironment());
        m_xfcePanel->setProcessChannelMode(QProcess::MergedChannels);
        m_xfcePanel->setStandardOutputFile(qEnvironmentVariable("HOME") + QStringLiteral("/xfce4-panel.log"),
                                           QIODevice::Append);
        m_xfcePanel->start(QStringLiteral("xfce4-panel"), {});
        return QTest::qWaitFor(
            [this] {
                return m_xfcePanel->state() != QProcess::NotRunning &&
                       run("dbus-send",
                           {"--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                            "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                            "string:org.kde.StatusNotifierWatcher", "string:IsStatusNotifierHostRegistered"})
                           .contains("boolean true");
            },
            60'000);
    }
    // The items registered with the panel's notifier watcher, as it prints them.
    static QByteArray notifierItems() {
        return run("dbus-send",
                   {"--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                    "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                    "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"});
    }

    static constexpr int panelHeight = 30;
    static constexpr int iconSize = 22;

    // What `program` with `arguments` prints, or empty when it fails.
    static QByteArray run(const char *program, const QStringList &arguments) {
        QProcess process;
        process.start(QString::fromLatin1(program), arguments);
        if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return {};
        return process.readAllStandardOutput();
    }
    // The window on screen whose title is exactly `title`, or 0.
    static quint32 visibleWindow(const QString &title) {
        const QByteArray found = run(
            "xdotool", {"search", "--onlyvisible", "--name", '^' + QRegularExpression::escape(title) + '$'});
        return found.split('\n').constFirst().trimmed().toUInt();
    }
    // Where the window is on the screen, as the X server has it.
    static QRect geometry(quint32 window) {
        QRect place;
        for (const QByteArray &line :
             run("xdotool", {"getwindowgeometry", "--shell", QString::number(window)}).split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair.at(1).toInt();
            if (pair.at(0) == "X")
                place.moveLeft(value);
            else if (pair.at(0) == "Y")
                place.moveTop(value);
            else if (pair.at(0) == "WIDTH")
                place.setWidth(value);
            else if (pair.at(0) == "HEIGHT")
                place.setHeight(value);
        }
        return place;
    }
    static quint32 activeWindow() { return run("xdotool", {"getactivewindow"}).trimmed().toUInt(); }
    // The window the keyboard goes to, whether a window manager knows it or not.
    static quint32 focusedWindow() { return run("xdotool", {"getwindowfocus"}).trimmed().toUInt(); }
    // The workspace the window manager shows.
    static int currentDesktop() {
        for (const QByteArray &line : run("wmctrl", {"-d"}).split('\n')) {
            if (line.contains(" * "))
                return line.split(' ').constFirst().toInt();
        }
        return -1;
    }
    // The names in the window's _NET_WM_STATE, as the window manager keeps it.
    static QByteArray windowState(quint32 window) {
        return run("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    }

    static QSize screenSize() {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const QSize size(screen->width_in_pixels, screen->height_in_pixels);
        xcb_disconnect(connection);
        return size;
    }

    // The screen's pixels in `area`, read from the X server.
    static QImage grab(const QRect &area) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_image_reply_t *reply =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                              std::int16_t(area.x()), std::int16_t(area.y()),
                                              std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
                                nullptr);
        QImage image;
        if (reply && reply->depth == 24 &&
            xcb_get_image_data_length(reply) >= area.width() * area.height() * 4) {
            image = QImage(area.size(), QImage::Format_RGB32);
            for (int y = 0; y < area.height(); ++y)
                std::memcpy(image.scanLine(y), xcb_get_image_data(reply) + y * area.width() * 4,
                            std::size_t(area.width()) * 4);
        }
        std::free(reply);
        xcb_disconnect(connection);
        return image;
    }

private:
    // The test's private data folder hides the themes of the system, without which openbox does not start
    // and the tray of xfce4-panel fails.
    static QProcessEnvironment systemDataEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           environment.value(QStringLiteral("XDG_DATA_DIRS")) +
                               QStringLiteral(":/usr/local/share:/usr/share"));
        return environment;
    }
    static bool trayOwned() {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const char *name = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        xcb_get_selection_owner_reply_t *owner =
            atom ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                                 nullptr)
                 : nullptr;
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        xcb_disconnect(connection);
        return owned;
    }
    static void stop(std::unique_ptr<QProcess> &process) {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished();
        process.reset();
    }

    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<QProcess> m_xfcePanel;
};

// Ordinary windows of the test's own, one xmessage for each title, started last title first (so that the
// first title is the one used last) and ended with the object.
class MessageWindows {
public:
    explicit MessageWindows(const QStringList &titles) {
        for (auto title = titles.crbegin(); title != titles.crend(); ++title) {
            m_processes.push_back(std::make_unique<QProcess>());
            m_processes.back()->start(QStringLiteral("xmessage"), {QStringLiteral("-name"), *title,
                                                                   QStringLiteral("-title"), *title, *title});
        }
        m_titles = titles;
    }
    ~MessageWindows() {
        for (const auto &process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    MessageWindows(const MessageWindows &) = delete;
    MessageWindows &operator=(const MessageWindows &) = delete;

    // True once every window is on screen.
    bool shown() const {
        return std::all_of(m_titles.cbegin(), m_titles.cend(),
                           [](const QString &title) { return DesktopSession::visibleWindow(title) != 0; });
    }

private:
    QStringList m_titles;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
