#include "app/parts/MusicPart.h"

#include "app/ui/MusicWindowView.h"
#include "app/ui/Tf_vocarn.h"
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

namespace velmora {

MusicPart::MusicPart(AppContext &context, ReadingService &reading)
    : m_context(context)
{
    Tf_vocarn &window = context.window;
    VocarnControls &c = window.ui();
    m_positionTimer = new QTimer(&window);
    m_positionTimer->setObjectName(QStringLiteral("bj_timer1"));
    m_positionTimer->setInterval(1000);
    m_rampTimer = new QTimer(&window);
    m_rampTimer->setObjectName(QStringLiteral("bj_timer2"));
    m_rampTimer->setInterval(20);
    m_rampTimer->setTimerType(Qt::PreciseTimer);
    m_view = std::make_unique<MusicWindowView>(window, m_positionTimer, m_rampTimer);
    m_music = std::make_unique<MusicPlayer>(context.audio, *m_view);
    MusicPlayer *music = m_music.get();

    QObject::connect(m_positionTimer, &QTimer::timeout, &window, [music] { music->positionTick(); });
    QObject::connect(m_rampTimer, &QTimer::timeout, &window, [music] { music->rampTick(); });
    QObject::connect(c.bj_play, &QPushButton::clicked, &window, [music] { music->play(); });
    QObject::connect(c.N48, &QAction::triggered, &window, [music] { music->play(); });
    QObject::connect(c.BJListBox1, &QListWidget::itemDoubleClicked, &window, [music] { music->play(); });
    QObject::connect(c.bj_stop, &QPushButton::clicked, &window, [music] { music->stop(); });
    QObject::connect(c.bj_next, &QPushButton::clicked, &window, [music] { music->next(); });
    QObject::connect(c.bj_prev, &QPushButton::clicked, &window, [music] { music->previous(); });
    QObject::connect(c.N47, &QAction::triggered, &window, [music] { music->refresh(); });
    QObject::connect(c.BJListBox1, &QListWidget::currentRowChanged, &window, [music] { music->listChanged(); });
    QObject::connect(c.bj_ok, &QPushButton::clicked, &window, guarded([this] { bj_okClick(); }));
    QObject::connect(c.bj_v, &QSpinBox::valueChanged, &window, [music](int v) { music->setMusicVolume(v); });
    QObject::connect(c.bj_v1, &QSpinBox::valueChanged, &window, [music](int v) { music->setReadingVolume(v); });
    QObject::connect(c.ComBox1, &QComboBox::currentIndexChanged, &window,
                     [music](int i) { music->setMode(i == 1 ? PlayMode::Random : PlayMode::Sequential); });
    // The music ducks under the voice while a reading runs.
    m_ducking = QObject::connect(&reading, &ReadingService::busyChanged, &window,
                                 [music](bool busy) { music->setReading(busy); });
    c.bj_playtime->setText(musicPositionText(0, 0));
}

MusicPart::~MusicPart() { QObject::disconnect(m_ducking); }

void MusicPart::addStartSteps(StartSteps &steps, AppContext &context)
{
    // After the settings were read and put on the fields (the controller's own step 7).
    steps.add(7, [this, &context] {
        VocarnControls &c = context.window.ui();
        m_music->setMusicVolume(c.bj_v->value());
        m_music->setReadingVolume(c.bj_v1->value());
        m_music->setMode(c.ComBox1->currentIndex() == 1 ? PlayMode::Random : PlayMode::Sequential);
        m_music->setFolder(context.startup.musicFolder);
        return true;
    });
}

void MusicPart::shutdown()
{
    if (m_music)
        m_music->stop();
    if (m_rampTimer)
        m_rampTimer->stop();
    if (m_positionTimer)
        m_positionTimer->stop();
}

void MusicPart::bj_okClick()
{
    const QString folder = m_context.fileDialogs.getExistingDirectory(QStringLiteral("选择背景音乐目录"),
                                                                     m_music->folder());
    if (folder.isEmpty())
        return;
    m_music->setFolder(folder);
    m_context.settings().setMp3Folder(folder);
}

} // namespace velmora
