/*
 * Joins the music group's controls, two timers and the reading service to one MusicPlayer. Clicks,
 * ticks and field changes go into the player, which acts on the window through MusicWindowView.
 * The reading's busy and paused signals tell it when to duck. Settings are applied to the fields
 * and the player at startup, and read back at exit.
 */
#include "app/parts/MusicPart.h"

#include "app/ui/MusicWindowView.h"
#include "app/ui/MainWindow.h"
#include "audio/music/MusicPlayer.h"
#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "reading/engine/ReadingService.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace velmora {

MusicPart::MusicPart(AppContext &context, const MusicGroupView &view, ReadingService &reading)
    : m_context(context)
    , m_controls(view)
{
    QWidget *window = context.window.widget();
    const MusicGroupView &c = m_controls;
    // Both timers belong to the main window and are only configured here. They are handed to the
    // view, and their ticks go to the player: one a second for the position, one every 20 ms,
    // fifty a second, for the volume ramp.
    m_positionTimer = new QTimer(window);
    m_positionTimer->setObjectName(QStringLiteral("bj_timer1"));
    m_positionTimer->setInterval(1000);
    m_rampTimer = new QTimer(window);
    m_rampTimer->setObjectName(QStringLiteral("bj_timer2"));
    m_rampTimer->setInterval(20);
    m_rampTimer->setTimerType(Qt::PreciseTimer);
    m_view = std::make_unique<MusicWindowView>(context.window, view, m_positionTimer, m_rampTimer);
    // The player holds on to the view's services, so the view is made first; being declared first
    // in the class, it is also destroyed after the player.
    m_music = std::make_unique<MusicPlayer>(context.audio, *m_view);
    MusicPlayer *music = m_music.get();

    QObject::connect(m_positionTimer, &QTimer::timeout, window, [music] { music->positionTick(); });
    QObject::connect(m_rampTimer, &QTimer::timeout, window, [music] { music->rampTick(); });
    QObject::connect(c.bj_play, &QPushButton::clicked, window, [music] { music->play(); });
    QObject::connect(c.N48, &QAction::triggered, window, [music] { music->play(); });
    QObject::connect(c.BJListBox1, &QListWidget::itemDoubleClicked, window, [music] { music->play(); });
    QObject::connect(c.bj_stop, &QPushButton::clicked, window, [music] { music->stop(); });
    QObject::connect(c.bj_next, &QPushButton::clicked, window, [music] { music->next(); });
    QObject::connect(c.bj_prev, &QPushButton::clicked, window, [music] { music->previous(); });
    QObject::connect(c.N47, &QAction::triggered, window, [music] { music->refresh(); });
    QObject::connect(c.BJListBox1, &QListWidget::currentRowChanged, window, [music] { music->listChanged(); });
    QObject::connect(c.bj_ok, &QPushButton::clicked, window, guarded([this] { bj_okClick(); }));
    QObject::connect(c.bj_v, &QSpinBox::valueChanged, window, [music](int v) { music->setMusicVolume(v); });
    QObject::connect(c.bj_v1, &QSpinBox::valueChanged, window, [music](int v) { music->setReadingVolume(v); });
    // Only index 1 means random. Index 0, and -1 when nothing is selected, both play in sequence.
    QObject::connect(c.ComBox1, &QComboBox::currentIndexChanged, window,
                     [music](int i) { music->setMode(i == 1 ? PlayMode::Random : PlayMode::Sequential); });
    // The music ducks under the voice while a reading runs.
    m_ducking = QObject::connect(&reading, &ReadingService::busyChanged, window,
                                 [music](bool busy) { music->setReading(busy); });
    // A held reading lets the music rise as a stop does, and going on ducks it again.
    m_pauseDucking = QObject::connect(&reading, &ReadingService::pausedChanged, window,
                                      [music, &reading](bool paused) { music->setReading(!paused && reading.busy()); });
    // Shows the zero position until the first track reports one.
    c.bj_playtime->setText(musicPositionText(0, 0));
}

MusicPart::~MusicPart()
{
    // The handlers capture the player as a raw pointer, and their context is the window, not this
    // part. Without these two calls, a signal from the reading service after this point could
    // reach a destroyed player.
    QObject::disconnect(m_ducking);
    QObject::disconnect(m_pauseDucking);
}

void MusicPart::applySettings(AppContext &context)
{
    const StartupSettings &s = context.startup;
    QComboBox *order = m_controls.ComBox1;
    // A stored order outside the list selects nothing: with two entries, 2 becomes -1.
    order->setCurrentIndex(s.playMode >= 0 && s.playMode < order->count() ? s.playMode : -1);
    // Set directly as well, since the combo box sends no signal when its index stays the same. A
    // selection of -1 gives sequential play.
    m_music->setMode(order->currentIndex() == 1 ? PlayMode::Random : PlayMode::Sequential);
    // The fields show the player's volumes; the player keeps them in order.
    const int musicVolume = std::clamp(s.defaultVolume, 0, 100);
    // Stored values are brought into 0 to 100 first, so 130 becomes 100 and -5 becomes 0.
    const int readingVolume = std::clamp(s.defaultVolume1, 0, 100);
    m_view->setMusicVolumeField(musicVolume);
    m_view->setReadingVolumeField(readingVolume);
    m_music->setMusicVolume(musicVolume);
    m_music->setReadingVolume(readingVolume);
    m_music->setFolder(s.musicFolder);
}

void MusicPart::shutdown()
{
    // The player stops before its timers, so that a tick its stop may have set going cannot
    // outlast this call.
    if (m_music)
        m_music->stop();
    if (m_rampTimer)
        m_rampTimer->stop();
    if (m_positionTimer)
        m_positionTimer->stop();
}

void MusicPart::exitSettings(ExitSettings &e)
{
    // The volumes come from the player, which may have adjusted them, rather than from the fields.
    // The order is saved as the list index, where -1 is possible and is accepted again by
    // applySettings.
    e.defaultVolume = m_music->musicVolume();
    e.defaultVolume1 = m_music->readingVolume();
    e.playMode = m_controls.ComBox1->currentIndex();
}

void MusicPart::bj_okClick()
{
    // The dialog starts in the player's present folder. An empty result leaves both the player and
    // the stored setting as they were.
    const QString folder = m_context.fileDialogs.getExistingDirectory(QStringLiteral("选择背景音乐目录"),
                                                                     m_music->folder());
    if (folder.isEmpty())
        return;
    m_music->setFolder(folder);
    // Stored at once, because exitSettings does not carry the folder.
    m_context.settings().setMp3Folder(folder);
}

} // namespace velmora
