#include "ui/settings/SettingsView.h"

#include "app/UpdateManager.h"
#include "app/WindowRouter.h"
#include "ui/settings/ExecutionSection.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/HistorySection.h"
#include "ui/settings/LanguageSection.h"
#include "ui/settings/PermissionsSection.h"
#include "ui/settings/StorageSection.h"
#include "ui/settings/UpdatesSection.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

SettingsView::SettingsView(SettingsController::Services services, QWidget *parent)
    : QWidget(parent), m_controller(new SettingsController(std::move(services), this)),
      m_scrollArea(new QScrollArea(this)) {
    setObjectName(QStringLiteral("settings"));
    setFixedSize(frameWidth, frameHeight);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settings.page"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 18, 20, 20);
    pageLayout->setSpacing(18);
    m_sections = {new GeneralSection(*m_controller, page),   new LanguageSection(*m_controller, page),
                  new ExecutionSection(*m_controller, page), new PermissionsSection(*m_controller, page),
                  new UpdatesSection(*m_controller, page),   new StorageSection(*m_controller, page),
                  new HistorySection(*m_controller, page)};
    for (SettingsSection *section : std::as_const(m_sections))
        pageLayout->addWidget(section);
    pageLayout->addStretch();

    m_scrollArea->setObjectName(QStringLiteral("settings.scrollArea"));
    m_scrollArea->setWidget(page);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls to whatever the keyboard reaches, so the area itself needs no focus stop.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    const QList<QWidget *> chain = focusChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepInView(now); });
    connect(m_controller, &SettingsController::languageChanged, this, &SettingsView::retranslate);
    retranslate();
}

SettingsView::~SettingsView() = default;

QWidget *SettingsView::make(const WindowEnvironment &environment) {
    SettingsController::Services services;
    services.store = environment.store;
    services.localization = environment.localization;
    services.hotKeyManager = environment.hotKeyManager;
    services.launchAtLogin = environment.launchAtLogin;
    services.updater = UpdateManager::shared().controller();
    services.versionText = UpdateManager::versionText();
    return new SettingsView(std::move(services));
}

QList<QWidget *> SettingsView::focusChain() const {
    QList<QWidget *> chain;
    for (const SettingsSection *section : m_sections)
        chain += section->focusChain();
    return chain;
}

void SettingsView::retranslate() {
    const QString title = m_controller->string("window.settings");
    setAccessibleName(title);
    m_scrollArea->setAccessibleName(title);
    // The router's window is a bare widget; it is named and given a role here, where the title is known.
    if (QWidget *frame = window(); frame != this)
        frame->setAccessibleName(title);
}

void SettingsView::keepInView(QWidget *focused) {
    if (focused && m_scrollArea->widget()->isAncestorOf(focused))
        m_scrollArea->ensureWidgetVisible(focused, 0, 24);
}
