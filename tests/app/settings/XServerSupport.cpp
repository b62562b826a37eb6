/*
 * Starts an Xvfb process for a test, learns its display number from its standard output, and opens
 * a second Xlib connection that can take the focus or hold a key there. The display string ties
 * the parts together: the constructor sets it as its last step, xdotool runs against it, and
 * OtherClient connects by it. Any earlier failure leaves it empty with the reason in m_error, so
 * callers ask running() first.
 */
#include "tests/app/settings/XServerSupport.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace velmora::test {

PrivateXServer::PrivateXServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    const QString fixed = qEnvironmentVariable("VELMORA_TEST_X_DISPLAY");
    QStringList args;
    if (!fixed.isEmpty())
        args << QLatin1Char(':') + fixed;
    // The server writes the display number it took to standard output once it accepts clients.
    args << QStringLiteral("-displayfd") << QStringLiteral("1") << QStringLiteral("-screen") << QStringLiteral("0")
         << QStringLiteral("640x480x24") << QStringLiteral("-nolisten") << QStringLiteral("tcp");
    m_server.start(xvfb, args);
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray out;
    // Output may arrive in pieces, such as "6" and then "9\n", so parsing waits for the newline. A
    // silent or ended server breaks the loop too, and toInt then fails on the empty text.
    while (!out.contains('\n') && m_server.waitForReadyRead(5000))
        out += m_server.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_display = QLatin1Char(':') + QString::number(number);
}

PrivateXServer::~PrivateXServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
}

bool PrivateXServer::xdotool(const QStringList &args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    // A missing xdotool also ends up here as false, because waitForFinished fails for a process
    // that never started.
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

OtherClient::OtherClient(const QString &display)
{
    m_display = XOpenDisplay(display.toLocal8Bit().constData());
}

OtherClient::~OtherClient()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool OtherClient::focusOwnWindow()
{
    if (!m_display)
        return false;
    const int screen = DefaultScreen(m_display);
    const Window w = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 200, 100, 0,
                                         BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    // The window must be viewable before XSetInputFocus, or the server answers with BadMatch.
    XMapRaised(m_display, w);
    XSync(m_display, False);
    XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
    XSync(m_display, False);
    Window focused = 0;
    int revert = 0;
    // XSetInputFocus has no reply, so the server is asked who really holds the focus.
    XGetInputFocus(m_display, &focused, &revert);
    return focused == w;
}

bool OtherClient::grabFunctionKey(int fKey)
{
    if (!m_display)
        return false;
    const KeySym sym = fKey == 5 ? XK_F5 : fKey == 7 ? XK_F7 : fKey == 9 ? XK_F9 : XK_F11;
    // Modifier mask 0 takes the bare key only. The XSync makes sure the server has handled the
    // grab before a test tries its own.
    XGrabKey(m_display, XKeysymToKeycode(m_display, sym), 0, DefaultRootWindow(m_display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(m_display, False);
    return true;
}

} // namespace velmora::test
