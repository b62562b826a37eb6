#include "app/ui/AppController.h"

#include "app/core/Clock.h"
#include "app/core/FunctionUnit.h"
#include "app/ui/Icons.h"
#include "app/ui/QtDesktopOpener.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/QtMessageBoxes.h"
#include "app/ui/QtTrayIcon.h"
#include "app/ui/Tf_vocarn.h"

#include <QCoreApplication>

namespace velmora {

AppController::AppController()
    : m_boxes(std::make_unique<QtMessageBoxes>())
    , m_fileDialogs(std::make_unique<QtFileDialogs>())
    , m_fontColorDialogs(std::make_unique<QtFontColorDialogs>())
    , m_opener(std::make_unique<QtDesktopOpener>())
{
    setMessageBoxes(m_boxes.get());
}

AppController::~AppController()
{
    // The tray icon refers to a menu of the window: it goes first.
    m_tray.reset();
    m_window.reset();
    setMessageBoxes(nullptr);
}

bool AppController::start()
{
    createWindow();
    formCreate();
    m_window->showMaximized();
    formShow();
    return true;
}

void AppController::createWindow()
{
    m_window = std::make_unique<Tf_vocarn>();
    m_tray = std::make_unique<QtTrayIcon>(programIcon(), m_window->ui().PopupMenu4);
    m_tray->onLeftClick = [w = m_window.get()] { w->iconclick(); };

    VocarnServices services;
    services.tray = m_tray.get();
    services.opener = m_opener.get();
    m_window->setServices(services);
    m_window->hooks().quit = [] { QCoreApplication::quit(); };
}

// The window's creation steps, in their order.
void AppController::formCreate()
{
    Tf_vocarn &w = *m_window;
    m_tray->add();                         // 1
    w.showStartDate(systemClock().now().date()); // 5
    w.collapseFindStrip();                 // 11
    w.setupDraftGridHeader();              // 14
}

void AppController::formShow() { m_window->fitDraftGridToWindow(); }

} // namespace velmora
