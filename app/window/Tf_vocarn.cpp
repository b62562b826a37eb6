#include "app/window/Tf_vocarn.h"

#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"
#include "app/ui/AboutBox.h"
#include "app/ui/EditorAdapter.h"
#include "app/ui/FirstPaintQueue.h"
#include "app/desktop/Icons.h"
#include "app/ui/StartupSteps.h"
#include "app/window/WindowLayout.h"
#include "app/desktop/TrayIcon.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "documents/ui/KeyboardLeave.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

QString caretPositionText(int line, qint64 column)
{
    return QStringLiteral("   %1:%2").arg(line + 1).arg(column + 1);
}

QString statusDateText(const QDate &date)
{
    // Indexed by Qt's weekday number modulo 7, so that Sunday (7) comes first.
    static const char *const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

Tf_vocarn::Tf_vocarn(const VocarnServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_layout(std::make_unique<WindowLayout>())
    , m_ui(*m_layout)
    , m_services(services)
{
    setObjectName(QStringLiteral("f_vocarn"));
    setWindowTitle(QStringLiteral("Velmora(专业版)"));
    // Drawn for the window manager at several sizes: once the window has been painted.
    m_firstPaint = std::make_unique<FirstPaintQueue>(*this);
    m_firstPaint->add([this] { setWindowIcon(programIcon()); });
    resize(1126, 737);

    buildMenus(this, m_ui);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolBar(central, m_ui));
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto *strip = new QFrame(central);
    strip->setObjectName(QStringLiteral("LeftStrip"));
    strip->setFixedWidth(5);
    paintPanel(strip);
    middle->addWidget(strip);
    middle->addWidget(buildCentre(central, m_ui), 1);
    middle->addWidget(buildRightPanel(central, m_ui));
    column->addLayout(middle, 1);
    setCentralWidget(central);
    buildStatusBar(this, m_ui);
    buildHiddenControls(this, m_ui);

    m_editor = std::make_unique<EditorAdapter>(m_ui.Memo1);
    wireOwnCommands();
    wireWindowKeys(this, m_ui);
}

Tf_vocarn::~Tf_vocarn()
{
    // The controls outlive the layout's table of them while the base class deletes them: nothing
    // of theirs may reach this window's code after this point.
    for (QObject *watched : {static_cast<QObject *>(m_ui.Memo1), static_cast<QObject *>(m_ui.Memo1->viewport()),
                             static_cast<QObject *>(m_ui.SGrid1)})
        watched->removeEventFilter(this);
    disconnect(m_ui.Memo1, nullptr, this, nullptr);
}

void Tf_vocarn::wireOwnCommands()
{
    WindowLayout &c = m_ui;
    connect(c.SB_close, &QToolButton::clicked, this, &Tf_vocarn::SB_closeClick);
    connect(c.C1, &QAction::triggered, this, &Tf_vocarn::SB_closeClick);
    connect(c.SB_panel, &QToolButton::clicked, this, &Tf_vocarn::SB_panelClick);
    connect(c.SpeedButton1, &QToolButton::clicked, this, &Tf_vocarn::SpeedButton1Click);
    connect(c.SB_top, &QToolButton::clicked, this, &Tf_vocarn::SB_topClick);
    connect(c.SB_bott, &QToolButton::clicked, this, &Tf_vocarn::SB_bottClick);
    connect(c.N31, &QAction::triggered, this, &Tf_vocarn::N31Click);
    connect(c.N32, &QAction::triggered, this, &Tf_vocarn::N32Click);
    connect(c.Memo1, &QPlainTextEdit::textChanged, this, &Tf_vocarn::Memo1Change);
    connect(c.N5, &QAction::triggered, this, &Tf_vocarn::N5Click);
    connect(c.N18, &QAction::triggered, this, &Tf_vocarn::N18Click);
    connect(c.N7, &QAction::triggered, this, &Tf_vocarn::N7Click);

    // The caret display follows key and mouse releases in the editor, and every caret move or
    // text change made by a command (a file opened, a draft loaded, a replace, a reading moving
    // on): a screen reader's user still learns where it reads.
    c.Memo1->installEventFilter(this);
    c.Memo1->viewport()->installEventFilter(this);
    letCtrlTabLeave(c.Memo1); // Tab types a tab character
    connect(c.Memo1, &QPlainTextEdit::cursorPositionChanged, this, &Tf_vocarn::scheduleCaretDisplay);
    connect(c.Memo1, &QPlainTextEdit::textChanged, this, &Tf_vocarn::scheduleCaretDisplay);
    // The draft grid's 简述 column follows the grid's width (the window maximised, the side
    // panel shown or hidden).
    c.SGrid1->installEventFilter(this);

    const auto popupAt = [](QWidget *owner, QMenu *menu) {
        connect(owner, &QWidget::customContextMenuRequested, menu,
                [owner, menu](const QPoint &at) { menu->popup(owner->mapToGlobal(at)); });
    };
    popupAt(c.Memo1, c.PopupMenu1);
    popupAt(c.ListBox1, c.PopupMenu2);
    popupAt(c.SGrid1, c.PopupMenu3);
    popupAt(c.BJListBox1, c.PopupMenu5);
}

QString Tf_vocarn::statusText(int panel) const
{
    return m_ui.statusPanels.value(panel) ? m_ui.statusPanels.at(panel)->text() : QString();
}

void Tf_vocarn::setStatusText(int panel, const QString &text)
{
    if (QLabel *label = m_ui.statusPanels.value(panel))
        label->setText(text);
}

void Tf_vocarn::showNote(const QString &text, int ms) { statusBar()->showMessage(text, ms); }

QString Tf_vocarn::caretDisplay()
{
    ShowCaretPos();
    return statusText(0);
}

ReadingView Tf_vocarn::readingView() const
{
    const WindowLayout &c = m_ui;
    ReadingView view{c.SB_play,     c.SB_jexu,     c.SB_stop,     c.SB_repeat1, c.SB_repeat,
                       c.N1,         c.L1,          c.N2,          c.N36,         c.N22,        c.N3,
                       c.N41,        c.Nreader,     c.flatComboBox1, c.comb_temp, c.TrackBar2,  c.TrackBar1,
                       c.StaticText6, c.StaticText9, c.SpinEdit1,  c.SpinEdit2,   c.btn_ok,     c.Memo_yyk,
                       c.conv_yy,    c.readcycled};
    view.SB_pause = c.SB_pause;
    view.Npause = c.Npause;
    view.Nprevious = c.Nprevious;
    view.Nnext = c.Nnext;
    view.R_pause = c.R_pause;
    view.R_previous = c.R_previous;
    view.R_next = c.R_next;
    return view;
}

ReadingMenuView Tf_vocarn::readingMenuView() const
{
    const WindowLayout &c = m_ui;
    return ReadingMenuView{c.R_play,   c.R_top,     c.R_bookmark, c.R_line,  c.R_selection, c.R_cycleRange,
                           c.R_cycleAll, c.R_mark, c.R_stop,   c.SB_play,    c.SB_repeat, c.SB_stop,   c.StatusReading};
}

DocumentsView Tf_vocarn::documentsView() const
{
    const WindowLayout &c = m_ui;
    return DocumentsView{c.SB_new, c.SB_open, c.SB_save, c.N35, c.N11, c.N12, c.N21, c.ListBox1, c.O1, c.D2};
}

DraftsView Tf_vocarn::draftsView() const
{
    return DraftsView{m_ui.SGrid1, m_ui.N42, m_ui.N43, m_ui.chk_showgrid};
}

FindView Tf_vocarn::findView() const
{
    return FindView{m_ui.Panel5, m_ui.Panel6, m_ui.Panel7, m_ui.Image1, m_ui.Image2};
}

MusicGroupView Tf_vocarn::musicView() const
{
    const WindowLayout &c = m_ui;
    return MusicGroupView{c.BJListBox1, c.N47,  c.N48, c.bj_play, c.bj_stop,   c.bj_next,
                          c.bj_prev,    c.bj_ok, c.bj_v, c.bj_v1,  c.ComBox1, c.bj_playtime};
}

RecorderView Tf_vocarn::recorderView() const { return RecorderView{m_ui.SB_outwav2}; }

ExportView Tf_vocarn::exportView() const { return ExportView{m_ui.SB_outwav, m_ui.WAV1, m_ui.N14, m_ui.ComboBox1}; }
BookView Tf_vocarn::bookView() const { return BookView{m_ui.Book1}; }

TimeView Tf_vocarn::timeView() const { return TimeView{m_ui.SB_schedule}; }

EditorToolsView Tf_vocarn::editorToolsView() const
{
    const WindowLayout &c = m_ui;
    return EditorToolsView{c.N23,     c.N25,     c.N27,     c.N28,     c.N29,     c.CCtrlC2,
                           c.VCtrlV3, c.XCtrlX1, c.ZCtrlZ1, c.A1,      c.HCtrlH1, c.VCtrlV1, c.XCtrlX2,
                           c.DCtrlD1, c.ZCtrlZ2, c.N10,     c.SB_time, c.Y1,      c.N46,     c.Nreader};
}

QAction *Tf_vocarn::voiceGuideItem() const { return m_ui.N44; }

QMenu *Tf_vocarn::trayMenu() const { return m_ui.PopupMenu4; }

SettingsView Tf_vocarn::settingsView() const { return SettingsView{m_ui.sb_delay, m_ui.N40}; }

void Tf_vocarn::applyStartupSettings(const StartupSettings &s)
{
    m_ui.Chk_prompt->setChecked(s.promptTone);
    applyEditorSettings(m_ui.Memo1, s);
}

bool Tf_vocarn::promptTone() const { return m_ui.Chk_prompt->isChecked(); }

void Tf_vocarn::setPromptTone(bool on) { m_ui.Chk_prompt->setChecked(on); }

void Tf_vocarn::showStartDate(const QDate &date) { setStatusText(1, statusDateText(date)); }

void Tf_vocarn::collapseFindStrip()
{
    m_ui.Panel7->hide();
    m_ui.Image1->show();
    m_ui.Image2->hide();
    m_ui.Panel5->setFixedHeight(m_ui.Panel6->height());
}

void Tf_vocarn::setupDraftGridHeader()
{
    DraftGrid *grid = m_ui.SGrid1;
    grid->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("主题"), QStringLiteral("简述"), QString()});
    grid->setColumnWidth(0, 30);
    grid->setColumnWidth(1, 200);
    grid->setColumnHidden(3, true);
}

void Tf_vocarn::fitDraftGridToWindow() { m_ui.SGrid1->setColumnWidth(2, std::max(0, width() - 460)); }

void Tf_vocarn::fillDraftGridWidth()
{
    DraftGrid *grid = m_ui.SGrid1;
    const int rest = grid->viewport()->width() - grid->columnWidth(0) - grid->columnWidth(1);
    if (rest > 0)
        grid->setColumnWidth(2, rest);
}

void Tf_vocarn::focusEditor()
{
    // Also while another window is active: the editor is then the one the main window gives the
    // keyboard to when it is active again.
    m_ui.Memo1->setFocus(Qt::OtherFocusReason);
}

void Tf_vocarn::scheduleCaretDisplay()
{
    if (m_caretDisplayPending)
        return;
    m_caretDisplayPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_caretDisplayPending = false;
            ShowCaretPos();
        },
        Qt::QueuedConnection);
}

void Tf_vocarn::SB_closeClick()
{
    if (m_owner)
        m_owner->requestStop();
    if (m_ui.Memo1->document()->isModified()) {
        switch (AskYesNoCancel(QStringLiteral("文章已被修改，要保存吗？"))) {
        case MessageBoxes::Choice::Cancel:
            return; // Escape too: the program stays with the text as it is
        case MessageBoxes::Choice::No:
            break;
        case MessageBoxes::Choice::Yes:
            // The user wants the text kept: when it could not be written, the program stays, so
            // that the text is not lost with it.
            if (m_owner && !m_owner->saveDocument())
                return;
            break;
        }
    }
    if (m_owner && !m_owner->canExit())
        return;
    finishExit();
}

void Tf_vocarn::endProgram()
{
    if (m_exiting)
        return;
    if (m_owner)
        m_owner->requestStop();
    finishExit();
}

void Tf_vocarn::finishExit()
{
    if (m_services.tray)
        m_services.tray->remove();
    if (m_owner)
        m_owner->writeExitSettings();
    m_exiting = true;
    if (m_owner)
        m_owner->quit();
    else
        QCoreApplication::quit();
}

void Tf_vocarn::closeEvent(QCloseEvent *event)
{
    if (m_exiting) {
        event->accept();
        return;
    }
    // Closing the window (its close box, Alt+F4) is the exit command with its questions: a user who
    // cannot see the window would otherwise lose it to a silent minimise.
    // Once: further requests while its question is open are the same request.
    event->ignore();
    if (m_closeQueued)
        return;
    m_closeQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        SB_closeClick();
        m_closeQueued = false;
    }, Qt::QueuedConnection);
}

void Tf_vocarn::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_gridPlaced)
        return;
    m_gridPlaced = true;
    // Once the window has its size the draft grid takes its 271 pixels and the editor the rest;
    // later the editor alone grows and shrinks with the window.
    QTimer::singleShot(0, this, [this] {
        const int total = m_ui.Splitter1->height() - m_ui.Splitter1->handleWidth();
        m_ui.Splitter1->setSizes({std::max(0, total - 271), 271});
    });
}

void Tf_vocarn::SB_panelClick() { m_ui.Panel2->setVisible(!m_ui.Panel2->isVisible()); }

void Tf_vocarn::SpeedButton1Click() { m_ui.Panel9->hide(); }


void Tf_vocarn::SB_topClick()
{
    m_editor->setCaretPosition(0);
    m_ui.Memo1->ensureCursorVisible();
    m_ui.Memo1->setFocus();
}

void Tf_vocarn::SB_bottClick()
{
    m_editor->setCaretPosition(m_editor->textLength());
    m_ui.Memo1->ensureCursorVisible();
    m_ui.Memo1->setFocus();
}

void Tf_vocarn::Memo1Change() { m_ui.Memo1->document()->setModified(true); }

void Tf_vocarn::ShowCaretPos()
{
    const qint64 start = m_editor->selectionStart();
    const int line = m_editor->lineFromPosition(start);
    setStatusText(0, caretPositionText(line, start - m_editor->lineStartOffset(line)));
}

QList<QWidget *> Tf_vocarn::commandStateControls() const
{
    const WindowLayout &c = m_ui;
    return {c.SB_new, c.SB_open, c.SB_save, c.SB_outwav, c.SB_outwav2, c.SB_jexu, c.SB_repeat, c.SB_repeat1,
            c.SB_top, c.SB_bott, c.SB_time, c.SB_play, c.sb_delay, c.btn_ok, c.SpinEdit1, c.SpinEdit2};
}

void Tf_vocarn::btn_enable()
{
    for (QWidget *w : commandStateControls())
        w->setEnabled(true);
}

void Tf_vocarn::btn_disable()
{
    for (QWidget *w : commandStateControls())
        w->setEnabled(false);
}

void Tf_vocarn::N31Click()
{
    const QString help = m_services.helpPage.isEmpty() ? deliveredFile(QStringLiteral("velmora.html"))
                                                       : m_services.helpPage;
    if (!QFileInfo(help).isFile()) {
        ShowWarning(QStringLiteral("找不到帮助文件 %1，请重新安装本程序。").arg(QDir::toNativeSeparators(help)));
        return;
    }
    if (m_services.opener && !m_services.opener->openFile(help))
        ShowWarning(QStringLiteral("无法打开帮助文件 %1：没有能显示网页的程序。").arg(QDir::toNativeSeparators(help)));
}

void Tf_vocarn::N32Click()
{
    // Made on first use: its buttons' standard icons load image plugins the start can do without.
    if (!m_about)
        m_about = new Tf_about(this);
    m_about->showModal();
}

void Tf_vocarn::N5Click()
{
    m_ui.N5->setChecked(true);
    m_ui.N18->setChecked(false);
    show();
    raise();
    activateWindow();
}

void Tf_vocarn::N18Click()
{
    m_ui.N5->setChecked(false);
    m_ui.N18->setChecked(true);
    hide();
}

void Tf_vocarn::N7Click() { SB_closeClick(); }

void Tf_vocarn::iconclick()
{
    // Through the menu's own commands, so that its check marks say what the click did.
    if (isVisible())
        N18Click();
    else
        N5Click();
}

bool Tf_vocarn::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_ui.Memo1 && event->type() == QEvent::KeyRelease)
        || (watched == m_ui.Memo1->viewport() && event->type() == QEvent::MouseButtonRelease)) {
        // After the editor has handled the release, so that the caret is where it ends up.
        QMetaObject::invokeMethod(this, &Tf_vocarn::ShowCaretPos, Qt::QueuedConnection);
    }
    if (watched == m_ui.SGrid1 && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &Tf_vocarn::fillDraftGridWidth, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmora
