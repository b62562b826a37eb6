#pragma once
// GlobalHotKeys through X11 key grabs on the root window, over a connection of its own (so that it
// works whatever the toolkit's platform plugin is). Each key is grabbed with and without NumLock and
// CapsLock, so that those locks do not keep it from arriving. Under Wayland, or with no X display,
// nothing registers and nothing is reported. The connection is opened on a thread of its own while
// the program builds its window; the first call that needs it waits for it.

#include "core/GlobalHotKeys.h"

#include <QObject>
#include <QSet>

#include <thread>

class QSocketNotifier;
struct _XDisplay;

namespace velmora {

class X11GlobalHotKeys final : public QObject, public GlobalHotKeys {
    Q_OBJECT
public:
    // display: an X display name; empty: the DISPLAY of the environment.
    explicit X11GlobalHotKeys(const QString &display = QString(), QObject *parent = nullptr);
    ~X11GlobalHotKeys() override;

    bool registerKey(int fKey) override;
    void unregisterKey(int fKey) override;
    // Whether an X connection could be made (false under Wayland or without X).
    bool connected();

    // Wayland sessions offer no global grabs to X clients: only windows of X clients would see them.
    static bool waylandSession();

private:
    // Waits for the connection and starts listening on it; at once after the first time.
    void finishOpening();
    void readEvents();

    std::thread m_opening;
    ::_XDisplay *m_display = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QSet<int> m_grabbed; // key codes
    unsigned m_numLockMask = 0;
};

} // namespace velmora
