#pragma once
// Small helpers every window uses: the three modal boxes, string and folder helpers, and a wait
// that keeps the calling thread's events flowing.

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

// The message-box service. The real one draws QMessageBoxes; tests install a double that answers
// without a window.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void warning(const QString &text) = 0;      // title "警告", one button OK
    virtual bool askYesNo(const QString &text) = 0;     // title "确认", Yes / No; true only for Yes
    virtual void information(const QString &text) = 0;  // title "提示", one button OK
    // A plain box with the error icon and a title of the caller's (the second-copy message, the
    // application's standard error box).
    virtual void error(const QString &title, const QString &text) = 0;
    // A plain box without an icon, the caller's title and one button OK.
    virtual void message(const QString &title, const QString &text)
    {
        (void)title;
        information(text);
    }
    // Yes / No like askYesNo, with No the default button: for a question whose Yes gives up work
    // ("要退出吗" over unsaved changes), so that Enter and Escape both keep it.
    virtual bool askYesNoDefaultNo(const QString &text) { return askYesNo(text); }
    enum class Choice { Yes, No, Cancel };
    // Yes, No and Cancel; Escape or closing the box is Cancel.
    virtual Choice askYesNoCancel(const QString &text) { return askYesNo(text) ? Choice::Yes : Choice::Cancel; }
};

// Installs the service used by the helpers below; nullptr restores the silent default (which
// answers No). The caller keeps ownership.
void setMessageBoxes(MessageBoxes *boxes);
MessageBoxes &messageBoxes();

void ShowWarning(const QString &text);
bool AskYesNo(const QString &text);
bool AskYesNoDefaultNo(const QString &text);
void ShowInformation(const QString &text);
// The plain box with the application's title.
void ShowPlainMessage(const QString &text);
MessageBoxes::Choice AskYesNoCancel(const QString &text);

// The last n bytes of an 8-bit text; the whole text when it is shorter; empty for n <= 0.
QByteArray RightChars(const QByteArray &text, int n);
// The same on a text measured in GB18030 bytes; never splits a character (a character that would
// be cut is left out).
QString RightChars(const QString &text, int n);

// The path with one separator ('/') appended when it is not empty and does not end in one.
QString AddBackslash(const QString &path);

// The program folder: VELMORA_HOME when set; otherwise the executable's folder, unless that holds
// no database and is an installed program's (or not writable): then userDataFolder(). With a
// trailing '/'.
QString AppDir();
// XDG_DATA_HOME/velmora (~/.local/share/velmora): the program folder of an installed program,
// whose own folder holds no database and is not writable.
QString userDataFolder();
// <prefix>/share/velmora/draft.dat for an executable in <prefix>/bin: the pristine database an
// installed program carries.
QString pristineDatabaseOf(const QString &executableDir);
// A file delivered with the program: beside the executable (the build folder, a portable copy),
// else in the installed data folder <prefix>/share/velmora. The first path when neither exists.
QString deliveredFile(const QString &name);
// An installed program's first start: copies the pristine database into the user's data folder.
// Never replaces an existing database. False, with the reason in error, when the copy fails.
bool preparePrivateDataFolder(QString *error);

// The user's private temporary folder for this program (mode 0700, under XDG_RUNTIME_DIR when set),
// created on first use; with a trailing '/'.
QString TempDir();

// Returns once at least ms milliseconds have passed on a monotonic clock, without spinning, while
// the calling thread's own events keep being delivered. ms <= 0 delivers pending events once.
// For tests and tools: in a command it would let timers and input run in the command's middle.
void WaitMs(int ms);

// For worker threads (the reading's pauses): sleeps at least ms milliseconds on a monotonic clock,
// delivering no events, and returns early (false) as soon as cancelled() answers true; it is asked
// at least every 20 ms. Returns true when the full time has passed.
bool WaitMsUnless(int ms, const std::function<bool()> &cancelled);

} // namespace velmora
