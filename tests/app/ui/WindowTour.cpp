/*
 * Starts the program on fake sound, speech, power and hot keys but with real windows, works it
 * through its own controls and hands each window to a visitor while it is shown. After a control
 * is clicked, the new window is looked up by object name, given time to paint, visited and closed
 * before the next one. A window that is not found is skipped silently, so the visitor's names are
 * the record of what was covered. The caption check stands apart: it measures the window as it is
 * at that moment.
 */
#include "tests/app/ui/WindowTour.h"

#include "app/DesktopPlatform.h"
#include "app/desktop/QtMessageBoxes.h"
#include "app/window/Tf_vocarn.h"
#include "core/FunctionUnit.h"
#include "tests/app/WindowControls.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeGlobalHotKeys.h"
#include "tests/doubles/FakePowerControl.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace velmora::test {

namespace {

// Hidden windows match as well, since Qt lists every top-level widget; the first match wins and
// nullptr means there is none.
QWidget *topLevel(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(objectName))
            return w;
    }
    return nullptr;
}

void settle(QWidget *window)
{
    // The result is not used: a window that never becomes visible delays the tour but does not end
    // it.
    waitUntil([window] { return window->isVisible(); }, 2000);
    // The layout and the first paint.
    for (int i = 0; i < 5; ++i) {
        // Several rounds, because handling one event can post another, as a layout change posts a
        // repaint.
        QApplication::processEvents();
        WaitMs(20);
    }
}

QString describe(const QWidget *w, const QString &caption, const QSize &shown, const QSize &needed)
{
    return QStringLiteral("%1 (%2) \"%3\": %4x%5 < %6x%7")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), caption)
        .arg(shown.width())
        .arg(shown.height())
        .arg(needed.width())
        .arg(needed.height());
}

} // namespace

std::unique_ptr<AppController> startProgramForTour()
{
    // The real boxes and dialogs, which are shown; sound, speech, power and keys are fakes. Kept for
    // the tool's life, as the programs it starts are.
    static const DesktopPlatform *desktop = new DesktopPlatform;
    AppPlatform parts = desktop->services();
    parts.makeAudio = [] { return std::make_unique<FakeAudioLibrary>(); };
    parts.makeVoice = [](AudioLibrary &) { return std::make_unique<FakeSpeechVoice>(); };
    parts.makePowerControl = [] { return std::make_unique<FakePowerControl>(); };
    parts.makeHotKeys = [] { return std::make_unique<FakeGlobalHotKeys>(); };
    auto program = std::make_unique<AppController>(parts);
    // A failed start destroys the controller here, so the caller gets either a running program or
    // nullptr.
    if (!program->start())
        return nullptr;
    return program;
}

void tourWindows(AppController &program, const std::function<void(const QString &, QWidget *)> &visit)
{
    Tf_vocarn &main = program.window();
    main.show();
    settle(&main);
    // The voice guide comes over the main window at the first start: it has its own turn below.
    if (QWidget *guide = topLevel("Fttsinstall"))
        guide->close();
    // Lets the closing and the repaint beneath it happen before the main window is visited.
    QApplication::processEvents();
    visit(QStringLiteral("main"), &main);

    const WindowControls c(main);
    c.Image1->click(); // the find strip opened
    settle(&main);
    visit(QStringLiteral("main-find"), &main);
    c.Image2->click();
    QApplication::processEvents();

    c.sb_delay->click(); // 系统设置
    // The lookup works because the click returns while the dialog is still open.
    if (QWidget *settings = topLevel("Fdelaytime")) {
        settle(settings);
        auto *pages = settings->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // Labels count from one: index 0 is visited as "settings-1". Without the tab widget no
        // page is visited, but the dialog is still closed.
        for (int i = 0; pages && i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            settle(settings);
            visit(QStringLiteral("settings-%1").arg(i + 1), settings);
        }
        if (pages)
            pages->setCurrentIndex(0);
        settings->close();
    }

    c.N44->trigger();
    if (QWidget *guide = topLevel("Fttsinstall")) {
        settle(guide);
        visit(QStringLiteral("voice-guide"), guide);
        guide->close();
    }

    c.SB_outwav2->click();
    if (QWidget *recorder = topLevel("TFrecunit1")) {
        settle(recorder);
        visit(QStringLiteral("recorder"), recorder);
        recorder->close();
    }

    if (auto *book = main.findChild<QAction *>(QStringLiteral("Book1")))
        book->trigger();
    if (QWidget *book = topLevel("BookDialog")) {
        settle(book);
        visit(QStringLiteral("book"), book);
        book->close();
    }

    // A warning as the history shows it, answered once it is drawn.
    QTimer::singleShot(0, [visit] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // When the active modal widget is not a message box, a visible one is searched for
            // among all top-level windows; the last found is kept.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            }
        }
        if (!box)
            return;
        settle(box);
        visit(QStringLiteral("message-box"), box);
        // Answering the box lets the warning call below return, so this must come after the visit.
        box->accept();
    });
    // This waits for an answer, so the timer has to be queued first; its callback runs in the
    // box's own event loop.
    QtMessageBoxes().warning(QStringLiteral("文件不存在!"));
}

// Takes the window as currently laid out, so it must be shown and settled first. An exact fit
// passes; an empty list means that no checked caption was short of room.
QStringList cutCaptions(QWidget *window)
{
    QStringList faults;
    const auto check = [&](const QWidget *w, const QString &caption, const QSize &needed) {
        if (caption.isEmpty())
            return;
        if (w->width() < needed.width() || w->height() < needed.height())
            faults.append(describe(w, caption, w->size(), needed));
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Children on a tab page that is not current are not visible to the window, which is why
        // each settings page needs its own visit. Child dialogs are windows of their own and are
        // left out.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A wrapping label breaks its lines instead; a picture has no caption.
            if (!label->wordWrap() && label->pixmap().isNull())
                check(label, label->text(), label->minimumSizeHint());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            auto *tool = qobject_cast<QToolButton *>(w);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            if (qobject_cast<QPushButton *>(w)) {
                // The style gives push buttons a least width of its own; what counts is the text.
                QString text = button->text();
                // The mnemonic mark is not drawn: "&Open" is measured as "Open".
                text.remove(QLatin1Char('&'));
                // With text 40 wide and an icon 16 wide, this gives 20 and the width required
                // below is 40 + 20 + 8 = 68.
                const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                check(button, button->text(),
                      QSize(button->fontMetrics().horizontalAdvance(text) + icon + 8, button->sizeHint().height()));
            } else {
                // Other buttons, such as check boxes, need their full size hint, which includes
                // the indicator.
                check(button, button->text(), button->sizeHint());
            }
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                const int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
                // A tab wide enough for its text still counts as cut when it runs past the bar's
                // right edge.
                if (tab.width() < needed || tab.right() > bar->width())
                    faults.append(describe(bar, bar->tabText(i), tab.size(), QSize(needed, tab.height())));
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            const int needed = group->fontMetrics().horizontalAdvance(group->title()) + 16;
            // A needed height of 0 leaves only the width to be judged.
            check(group, group->title(), QSize(needed, 0));
        }
    }
    return faults;
}

} // namespace velmora::test
