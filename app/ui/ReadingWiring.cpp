#include "app/ui/ReadingWiring.h"

#include "core/CommandGuard.h"
#include "app/ui/MainWindow.h"
#include "app/ui/views/ReadingView.h"
#include "reading/engine/ReadingService.h"
#include "reading/voices/VoiceNames.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace velmora {

WindowReadingControls::WindowReadingControls(MainWindow &window, const ReadingView &view)
    : m_window(window)
    , m_count(view.SpinEdit1)
    , m_interval(view.SpinEdit2)
{
}

void WindowReadingControls::btn_enable() { m_window.enableCommands(); }
void WindowReadingControls::btn_disable() { m_window.disableCommands(); }
// The display follows the caret once per pass of the event loop; a command given right after the
// caret moved reads where it is now.
QString WindowReadingControls::caretDisplay() const
{
    return m_window.caretDisplay();
}
int WindowReadingControls::cycleCountValue() const { return m_count->value(); }
int WindowReadingControls::cycleIntervalValue() const { return m_interval->value(); }
// The command once cleared the modified flag, and with it the only sign of unsaved edits; it
// leaves the flag alone.
void WindowReadingControls::conv_yyClick() {}

// The timer stays its owner's; its interval is not set here, so start() uses the one it already
// has.
QtCycleTimer::QtCycleTimer(QTimer *timer)
    : m_timer(timer)
{
}

void QtCycleTimer::start() { m_timer->start(); }
void QtCycleTimer::stop() { m_timer->stop(); }
bool QtCycleTimer::isActive() const { return m_timer->isActive(); }

void bindReadingControls(const ReadingView &c, ReadingService &reading, QPlainTextEdit *editor)
{
    QComboBox *shown = c.flatComboBox1;
    QComboBox *raw = c.comb_temp;
    const auto showVoices = [shown, raw, &reading] {
        const QSignalBlocker blockShown(shown);
        raw->clear();
        shown->clear();
        const QStringList descriptions = reading.voiceDescriptions();
        const QStringList labels = reading.voiceLabels();
        raw->addItems(descriptions);
        // The box names each voice in Chinese, with the engine's name as its description; a voice
        // the names do not know keeps its label.
        for (int i = 0; i < labels.size(); ++i) {
            const QString description = descriptions.value(i);
            const QString chinese = chineseVoiceName(description);
            shown->addItem(chinese.isEmpty() ? labels.at(i) : chinese);
            shown->setItemData(i, description, Qt::ToolTipRole);
            shown->setItemData(i, description, Qt::AccessibleDescriptionRole);
        }
        shown->setCurrentIndex(reading.voice());
        raw->setCurrentIndex(reading.voice());
    };
    const auto showVoice = [shown, raw](int index) {
        const QSignalBlocker blockShown(shown);
        shown->setCurrentIndex(index);
        raw->setCurrentIndex(index);
    };
    showVoices();
    QObject::connect(&reading, &ReadingService::voicesChanged, shown, showVoices);
    QObject::connect(&reading, &ReadingService::voiceChanged, shown, showVoice);
    QObject::connect(shown, &QComboBox::currentIndexChanged, &reading, [&reading](int i) { reading.setVoice(i); });

    // A slider's figure shows the service's value. Moved with the mouse it gives the editor the
    // keyboard back; moved with the arrow keys it keeps it, for the next step.
    const auto bindSlider = [&reading, editor](QSlider *slider, QLabel *figure, void (ReadingService::*set)(int),
                                           int (ReadingService::*get)() const, auto changed) {
        const auto show = [slider, figure](int value) {
            const QSignalBlocker block(slider);
            slider->setValue(value);
            figure->setText(QString::number(value));
        };
        show((reading.*get)());
        QObject::connect(&reading, changed, slider, show);
        QPlainTextEdit *memo = editor;
        QObject::connect(slider, &QSlider::valueChanged, &reading, [&reading, set, memo](int value) {
            (reading.*set)(value);
            if (QGuiApplication::mouseButtons() != Qt::NoButton)
                memo->setFocus();
        });
    };
    bindSlider(c.TrackBar2, c.StaticText6, &ReadingService::setRate, &ReadingService::rate,
               &ReadingService::rateChanged);
    bindSlider(c.TrackBar1, c.StaticText9, &ReadingService::setVolume, &ReadingService::volume,
               &ReadingService::volumeChanged);
}

void wireReadingCommands(QWidget *window, const ReadingView &c, ReadingCommands &commands,
                         ReadingControls &controls)
{
    ReadingCommands *r = &commands;
    const auto guarded = [r](void (ReadingCommands::*command)()) {
        return [r, command] { runCommand([r, command] { (r->*command)(); }); };
    };
    const auto onButton = [&](QToolButton *button, void (ReadingCommands::*command)()) {
        QObject::connect(button, &QToolButton::clicked, window, guarded(command));
    };
    const auto onItem = [&](QAction *item, void (ReadingCommands::*command)()) {
        QObject::connect(item, &QAction::triggered, window, guarded(command));
    };

    onButton(c.SB_play, &ReadingCommands::ToolButton9Click);
    onButton(c.SB_jexu, &ReadingCommands::SB_jexuClick);
    onButton(c.SB_stop, &ReadingCommands::SB_stopClick);
    onButton(c.SB_repeat1, &ReadingCommands::SB_repeat1Click);
    onButton(c.SB_repeat, &ReadingCommands::ToolButton13Click);

    onItem(c.N1, &ReadingCommands::N1Click);
    onItem(c.L1, &ReadingCommands::L1Click);
    onItem(c.N2, &ReadingCommands::N2Click);
    onItem(c.N36, &ReadingCommands::N36Click);
    onItem(c.N22, &ReadingCommands::N22Click);
    onItem(c.N3, &ReadingCommands::N3Click);
    onItem(c.N41, &ReadingCommands::N41Click);

    QObject::connect(c.btn_ok, &QPushButton::clicked, window, guarded(&ReadingCommands::SpeedButton5Click));
    QObject::connect(c.readcycled, &QTimer::timeout, window, guarded(&ReadingCommands::readcycledTimer));
    ReadingControls *controlsPtr = &controls;
    QObject::connect(c.conv_yy, &QPushButton::clicked, window, [controlsPtr] { controlsPtr->conv_yyClick(); });
}

} // namespace velmora
