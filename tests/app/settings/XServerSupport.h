#pragma once
// A private X server for key-grab tests (Xvfb, never the user's desktop), and another X client on
// it that owns a focused window or holds a key.

#include <QProcess>
#include <QString>

#include <memory>

struct _XDisplay;

namespace velmora::test {

class PrivateXServer {
public:
    // On display VELMORA_TEST_X_DISPLAY when set, else on the first free one.
    PrivateXServer();
    ~PrivateXServer();
    bool running() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; } // ":69"
    QString error() const { return m_error; }
    // xdotool with DISPLAY set to this server; true when it exited 0.
    bool xdotool(const QStringList &args) const;

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

class OtherClient {
public:
    explicit OtherClient(const QString &display);
    ~OtherClient();
    bool connected() const { return m_display != nullptr; }
    // Maps a window of its own and gives it the input focus.
    bool focusOwnWindow();
    // Grabs a function key on the root window as another program would.
    bool grabFunctionKey(int fKey);

private:
    ::_XDisplay *m_display = nullptr;
};

} // namespace velmora::test
