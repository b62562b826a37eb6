/*
 * Grabs function keys on the X root window over a private connection and passes each press to
 * onPressed as a key number. The constructor starts a thread that opens the display; the other
 * public members that use the connection, and the destructor, first call finishOpening, which
 * joins that thread, so m_display and m_numLockMask are read only after it has written them. From
 * then on a socket notifier runs readEvents, which lets through only presses whose key code is in
 * m_grabbed.
 */
#include "app/desktop/X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace velmora {

namespace {

// X reports a refused grab (a key another client holds) asynchronously, as an error.
bool g_grabFailed = false;
// Takes the place of Xlib's default handler, which would end the program on a refused grab. Xlib
// ignores the returned value.
int recordGrabError(Display *, XErrorEvent *event)
{
    if (event->error_code == BadAccess)
        g_grabFailed = true;
    return 0;
}

KeySym keySymOf(int fKey)
{
    switch (fKey) {
    case 5:
        return XK_F5;
    case 7:
        return XK_F7;
    case 12:
        return XK_F12;
    case 9:
        return XK_F9;
    case 11:
        return XK_F11;
    default:
        return NoSymbol;
    }
}

// The inverse of keySymOf. Both must list the same keys: one missing here would be grabbed but its
// presses never reported.
int fKeyOf(KeySym sym)
{
    switch (sym) {
    case XK_F5:
        return 5;
    case XK_F7:
        return 7;
    case XK_F12:
        return 12;
    case XK_F9:
        return 9;
    case XK_F11:
        return 11;
    default:
        return 0;
    }
}

unsigned numLockMaskOf(Display *display)
{
    unsigned mask = 0;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    // Unused slots of the map hold 0, so a key code of 0 must not be searched for. With 4 keys per
    // modifier, a match in slots 16 to 19 is modifier 4 and gives 1 << 4, which is Mod2Mask.
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

} // namespace

bool X11GlobalHotKeys::waylandSession()
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return true;
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

X11GlobalHotKeys::X11GlobalHotKeys(const QString &display, QObject *parent)
    : QObject(parent)
{
    if (waylandSession())
        return;
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // The connection is this thread's alone until finishOpening() has joined it.
    m_opening = std::thread([this, name = display.toLocal8Bit()] {
        m_display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (!m_display)
            return;
        // Without this, a held key would arrive as a stream of presses and releases.
        XkbSetDetectableAutoRepeat(m_display, True, nullptr);
        m_numLockMask = numLockMaskOf(m_display);
    });
}

void X11GlobalHotKeys::finishOpening()
{
    if (!m_opening.joinable())
        return;
    m_opening.join();
    if (!m_display)
        return;
    // Made here and not on the opening thread, because a notifier must belong to the thread whose
    // event loop serves it.
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalHotKeys::readEvents);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    // Needed even if no key was ever registered: destroying a std::thread that is still joinable
    // ends the program.
    finishOpening();
    if (!m_display)
        return;
    // Goes before the connection, so that it does not watch a closed socket.
    delete m_notifier;
    // Closing the connection releases its grabs.
    XCloseDisplay(m_display);
}

bool X11GlobalHotKeys::connected()
{
    finishOpening();
    return m_display != nullptr;
}

bool X11GlobalHotKeys::registerKey(int fKey)
{
    finishOpening();
    const KeySym sym = keySymOf(fKey);
    if (!m_display || sym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    if (!code)
        return false;
    const Window root = DefaultRootWindow(m_display);
    const unsigned variants[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};

    // Errors of earlier requests still reach the previous handler. The second XSync waits until
    // the server has answered the four grabs, so their errors arrive while recordGrabError is in
    // place.
    XSync(m_display, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    for (unsigned modifiers : variants)
        XGrabKey(m_display, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    if (g_grabFailed) {
        // One refused variant gives up all four, so a key is grabbed under every lock state or not
        // at all.
        for (unsigned modifiers : variants)
            XUngrabKey(m_display, code, modifiers, root);
        XSync(m_display, False);
        return false;
    }
    m_grabbed.insert(code);
    // XSync may have read events into the queue; the socket would not announce them again.
    QMetaObject::invokeMethod(this, &X11GlobalHotKeys::readEvents, Qt::QueuedConnection);
    return true;
}

void X11GlobalHotKeys::unregisterKey(int fKey)
{
    finishOpening();
    const KeySym sym = keySymOf(fKey);
    if (!m_display || sym == NoSymbol)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    if (!code || !m_grabbed.contains(code))
        return;
    const Window root = DefaultRootWindow(m_display);
    for (unsigned modifiers : {0u, unsigned(LockMask), m_numLockMask, unsigned(LockMask) | m_numLockMask})
        XUngrabKey(m_display, code, modifiers, root);
    XSync(m_display, False);
    m_grabbed.remove(code);
}

void X11GlobalHotKeys::readEvents()
{
    if (!m_display)
        return;
    // One activation of the socket may stand for several events, so the queue is emptied each
    // time.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress || !m_grabbed.contains(int(event.xkey.keycode)))
            continue;
        // Group 0 and level 0 give the key's plain symbol whatever locks are on.
        const int fKey = fKeyOf(XkbKeycodeToKeysym(m_display, KeyCode(event.xkey.keycode), 0, 0));
        if (fKey && onPressed)
            onPressed(fKey);
    }
}

} // namespace velmora
