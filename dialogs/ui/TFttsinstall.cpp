/*
 * Builds a fixed-size dialog with one row for each guide voice, holding the voice's mark and a
 * listening button, and keeps the setting that tells whether the dialog is shown at the next
 * start. The constructor creates and connects all the controls; the slots only pass clicks on to
 * the sample player or the desktop opener. The check box is loaded from the settings when the
 * dialog is shown and stored by finish(), which both closeEvent() and done() run before the base
 * class acts. The opener is held by reference, so it must outlive the dialog.
 */
#include "dialogs/ui/TFttsinstall.h"

#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/Settings.h"
#include "dialogs/ui/DialogControls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

using namespace dialogs;

namespace {

// Suffixes of the object names, picked by row number. There must be an entry for every voice that
// guideVoices() returns, in the same order.
const char *const kRowNames[] = {"pinyin", "cmn", "yue", "jyutping", "hak", "english"};

QLabel *link(const QString &caption, const char *name, QWidget *parent)
{
    // The caption is escaped because it is set into rich text. The "#" target opens nothing by
    // itself: it makes the label emit linkActivated, and the connected slot supplies the real
    // address.
    auto *label = named(new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent), name,
                        caption);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

} // namespace

TFttsinstall::TFttsinstall(const QList<VoiceInfo> &offered, AudioLibrary &audio, DesktopOpener &opener,
                           IniFile settingsFile, QWidget *parent)
    : QDialog(parent, kToolDialogFlags)
    , m_player(audio)
    , m_opener(opener)
    , m_settingsFile(std::move(settingsFile))
{
    setObjectName(QStringLiteral("Fttsinstall"));
    setWindowTitle(QStringLiteral("使用须知"));
    setAccessibleName(windowTitle());
    // The dialog deletes itself once closed, so it must be created with new, and a caller must not
    // use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    const QString intro = QStringLiteral("        尊敬的用户朋友，感谢您使用Velmora！\n"
                                         "       本软件不自带语音库，朗读用的是系统中 espeak-ng 的\n"
                                         "语音库。下面是中文文本所用的几个语音，显示“否”的语音\n"
                                         "请安装软件包 espeak-ng-data（sudo apt install espeak-ng-data），\n"
                                         "安装后重新启动本软件即可使用。");
    auto *introFrame = named(new QGroupBox(this), "GroupBox1");
    auto *introLayout = new QVBoxLayout(introFrame);
    auto *introLabel = named(new QLabel(intro, introFrame), "Label2", intro);
    introLayout->addWidget(introLabel);

    auto *table = named(new QGroupBox(this), "GroupBox2");
    auto *rows = new QGridLayout(table);
    rows->setColumnStretch(0, 1);
    const QList<GuideVoice> voices = guideVoices();
    // Voices, marks and kRowNames are all read with the same index, so the marks must come in the
    // order of guideVoices().
    const QStringList marks = installedMarks(offered);
    for (int i = 0; i < voices.size(); ++i) {
        const QString caption = QString::fromUtf8(voices.at(i).label);
        rows->addWidget(new QLabel(caption, table), i, 0);
        const QByteArray row = kRowNames[i];
        auto *status = named(new QLabel(marks.at(i), table), ("chk_" + row).constData());
        if (marks.at(i).size() > 1) {
            // A voice the program does not use: what it reads instead, over both columns.
            status->setAccessibleName(caption + QLatin1Char(' ') + marks.at(i));
            rows->addWidget(status, i, 1, 1, 2);
        } else {
            rows->addWidget(new QLabel(QStringLiteral("是否安装"), table), i, 1);
            status->setAccessibleName(caption + QStringLiteral(" 是否安装 ") + marks.at(i));
            rows->addWidget(status, i, 2);
        }
        statusLabels.append(status);
        const QString listen = QStringLiteral("试听");
        auto *button = named(new QPushButton(listen, table), ("sb_" + row).constData(), listen,
                             QStringLiteral("试听效果"));
        button->setAccessibleDescription(caption);
        // The row is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, i] { listenClick(i); });
        rows->addWidget(button, i, 3);
        listenButtons.append(button);
    }

    const QString dontShow = QStringLiteral("下次运行时不显示本画面");
    CheckBox5 = named(new QCheckBox(dontShow, this), "CheckBox5", dontShow);
    const QString stop = QStringLiteral("停止");
    sb_stop = named(new QPushButton(stop, this), "sb_stop", stop);
    // Hidden until the first listening click; from then on it stays visible, also after a stop.
    sb_stop->hide();
    connect(sb_stop, &QPushButton::clicked, this, &TFttsinstall::sb_stopClick);
    Label1 = link(QStringLiteral("语音库说明（espeak-ng）"), "Label1", this);
    Label6 = link(QStringLiteral("Velmora 主页"), "Label6", this);
    connect(Label1, &QLabel::linkActivated, this, &TFttsinstall::Label1Click);
    connect(Label6, &QLabel::linkActivated, this, &TFttsinstall::Label6Click);

    const QString close = QStringLiteral("关闭");
    btn_close = named(new QPushButton(close, this), "btn_close", close);
    // Push buttons in a dialog are auto-default, so without this Enter could press the button and
    // close the dialog.
    btn_close->setAutoDefault(false);
    // QDialog::reject() calls the virtual done(), so this button and Escape both reach finish().
    connect(btn_close, &QPushButton::clicked, this, &TFttsinstall::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox5);
    bottom->addStretch(1);
    bottom->addWidget(sb_stop);
    bottom->addWidget(btn_close);
    auto *links = new QHBoxLayout;
    links->addWidget(Label1);
    links->addStretch(1);
    links->addWidget(Label6);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(introFrame);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);
    layout->addLayout(links);
    // The designed size, or more where the texts need it in the desktop's font.
    setFixedSize(sizeHint().expandedTo(QSize(440, 431)));
    // Comes after the size is fixed, because centring depends on the final size.
    centreOnScreen(this);
}

TFttsinstall::~TFttsinstall() = default;

void TFttsinstall::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading then would overwrite a tick that is not stored yet.
    if (!event->spontaneous())
        runCommand([this] { CheckBox5->setChecked(Settings(m_settingsFile).ttsInformation()); });
    QDialog::showEvent(event);
}

void TFttsinstall::listenClick(int row)
{
    // Without sound or with an undecodable sample nothing plays and nothing is said.
    m_player.play(row);
    sb_stop->show();
}

void TFttsinstall::sb_stopClick() { m_player.stop(); }

void TFttsinstall::Label1Click() { m_opener.openUrl(QUrl(voiceDocsAddress())); }

void TFttsinstall::Label6Click() { m_opener.openUrl(projectPage()); }

void TFttsinstall::finish()
{
    m_player.stop();
    runCommand([this] { Settings(m_settingsFile).setTtsInformation(CheckBox5->isChecked()); });
}

void TFttsinstall::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent() rejects a visible dialog and so comes to done() as well. finish() may
    // therefore run twice for one closing; the second run stores the same state again.
    finish();
    QDialog::closeEvent(event);
}

void TFttsinstall::done(int result)
{
    // Run before the base class, so that the setting is stored by the time finished() and
    // rejected() are emitted.
    finish();
    QDialog::done(result);
}

} // namespace velmora
