#pragma once
// GlobalHotKeys through X11 key grabs on the root window, over a connection of its own (so that it
// works whatever the toolkit's platform plugin is). Each key is grabbed with and without NumLock and
// CapsLock, so that those locks do not keep it from arriving. Under Wayland, or with no X display,
// nothing registers and nothing is reported.

#include "core/GlobalHotKeys.h"

#include <QObject>
#include <QSet>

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
    // Whether an X connection could be made (false under Wayland or without X).
    bool connected() const { return m_display != nullptr; }

    // Wayland sessions offer no global grabs to X clients: only windows of X clients would see them.
    static bool waylandSession();

private:
    void readEvents();

    ::_XDisplay *m_display = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QSet<int> m_grabbed; // key codes
    unsigned m_numLockMask = 0;
};

} // namespace velmora
