/*
 * Turns clicks in the recorder window into calls on m_recorder and m_save and shows their state.
 * The three record buttons meet in StartRecording1(), which starts Timer1; its tick blinks the
 * indicator, updates the status bar and notices a recording that ended by itself. Stopping goes
 * through endRecording() and then saveRecording(), whose dialog leads to save(); the thread of
 * m_save does the work and saveFinished() reports it. Recording and saving share one temporary
 * file, so neither may start during the other. After a change of state updateButtons() must be
 * called, as the buttons do not follow by themselves.
 */
#include "audio/ui/TFrecunit1.h"

#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/SoundFileName.h"
#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The help page is compiled into this static library; without a reference the linker would drop it.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

namespace velmora {

namespace {

// The recording indicator: a microphone's red light, bright and dim by turns.
QPixmap micPicture(bool bright)
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(8, 2, 8, 13, 4, 4);
    painter.drawRect(11, 15, 2, 5);
    painter.drawRect(7, 20, 10, 2);
    // The two pictures differ only in the colour of the light, so swapping them looks like
    // blinking and leaves the layout alone.
    painter.setBrush(bright ? QColor(230, 0, 0) : QColor(110, 0, 0));
    painter.drawEllipse(QPoint(12, 7), 3, 3);
    return p;
}

// Gives a widget its object name and the name that screen readers speak. The mnemonic mark & and
// the padding blanks of some captions are taken out of the spoken name only; without an accessible
// text that name is empty.
template <class W>
W *named(W *w, const char *name, const QString &accessible = {})
{
    w->setObjectName(QLatin1String(name));
    QString a = accessible;
    w->setAccessibleName(a.remove(QLatin1Char('&')).trimmed());
    return w;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name, caption);
}

} // namespace

TFrecunit1::TFrecunit1(AudioLibrary &audio, const QString &tempWav, FileDialogs &dialogs, DesktopOpener &opener,
                       RecorderHooks hooks, QWidget *parent)
    // A dialog of the main window: the window manager keeps it above that window only, so the
    // program's own dialogs (the task dialog, the folder chooser) are never hidden under it.
    : QDialog(parent)
    , m_recorder(audio, tempWav)
    , m_dialogs(dialogs)
    , m_opener(opener)
    , m_hooks(std::move(hooks))
    , m_mic1(micPicture(true))
    , m_mic2(micPicture(false))
{
    initHelpResource();
    setObjectName(QStringLiteral("TFrecunit1"));
    setWindowTitle(QStringLiteral("录音程序(录制电脑发的声音)"));
    // Must come before the lines below, which fill and connect the widgets created here.
    build();
    Edit1->setText(AddBackslash(QFileInfo(tempWav).absolutePath()) + QStringLiteral("Temp"));
    ComboBox1->addItems(m_recorder.inputNames());
    ComboBox1->setCurrentIndex(m_recorder.initialInput());
    // The activated signal comes only from a choice made by the user, not from setCurrentIndex(),
    // so the preselected input is handed to m_recorder here.
    ComboBox1Change();
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(bass_rec1, &QPushButton::clicked, this, [this] { StartRecording1(); });
    connect(bass_rec2, &QPushButton::clicked, this, [this] { bass_rec2Click(); });
    connect(bass_rec3, &QPushButton::clicked, this, [this] { bass_rec3Click(); });
    connect(bass_stop, &QPushButton::clicked, this, [this] { bass_stopClick(); });
    connect(bass_save, &QPushButton::clicked, this, [this] { bass_saveClick(); });
    connect(bass_play, &QPushButton::clicked, this, [this] { bass_playClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&m_save, &RecordingSave::finished, this,
            [this](int outcome, const QString &target, const QString &error) { saveFinished(outcome, target, error); });
    updateButtons();
}

// Members go in reverse order of declaration: m_save, declared last, is destroyed first and its
// destructor cancels and waits for a save while m_recorder still exists.
TFrecunit1::~TFrecunit1() = default;

void TFrecunit1::build()
{
    auto *top = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    top->addWidget(PageControl1);
    auto *record = named(new QWidget(PageControl1), "TabSheet2");
    auto *grid = new QGridLayout(record);
    ComboBox1 = named(new QComboBox(record), "ComboBox1", QStringLiteral("录音输入"));
    grid->addWidget(ComboBox1, 0, 0, 1, 3);
    TrackBar1 = named(new QSlider(Qt::Horizontal, record), "TrackBar1", QStringLiteral("录音音量"));
    TrackBar1->setRange(0, 100);
    // Set before valueChanged is connected, so TrackBar1Change() does not run for it; Label1 below
    // therefore starts with the text for 100.
    TrackBar1->setValue(100);
    grid->addWidget(TrackBar1, 1, 0, 1, 2);
    Label1 = named(new QLabel(QStringLiteral("(录音音量：100)"), record), "Label1");
    grid->addWidget(Label1, 1, 2);
    bass_rec1 = button(record, "bass_rec1", QStringLiteral("录音"));
    bass_rec2 = button(record, "bass_rec2", QStringLiteral("朗读、录音    "));
    bass_rec3 = button(record, "bass_rec3", QStringLiteral("音乐、朗读、录音  "));
    bass_stop = button(record, "bass_stop", QStringLiteral("停止录音  "));
    bass_play = button(record, "bass_play", QStringLiteral("播放录音  "));
    bass_save = button(record, "bass_save", QStringLiteral("保存录音"));
    grid->addWidget(bass_rec1, 2, 0);
    grid->addWidget(bass_rec2, 2, 1);
    grid->addWidget(bass_rec3, 2, 2);
    grid->addWidget(bass_stop, 3, 0);
    grid->addWidget(bass_play, 3, 1);
    grid->addWidget(bass_save, 3, 2);
    ImgRecord = named(new QLabel(record), "ImgRecord", QStringLiteral("正在录音"));
    ImgRecord->setPixmap(m_mic1);
    ImgRecord->hide();
    grid->addWidget(ImgRecord, 2, 3, 2, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("文件位置："), record), "Label2"), 4, 0);
    Edit1 = named(new QLineEdit(record), "Edit1", QStringLiteral("文件位置："));
    Edit1->setReadOnly(true);
    grid->addWidget(Edit1, 4, 1, 1, 3);
    PageControl1->addTab(record, QStringLiteral("电脑录音"));

    auto *about = named(new QWidget(PageControl1), "TabSheet3");
    auto *aboutLayout = new QVBoxLayout(about);
    Memo1 = named(new QPlainTextEdit(about), "Memo1", QStringLiteral("录音说明"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("录音：指录制电脑发出的声音。\n朗读、录音：指Velmora先朗读随后录制\n声音。\n"
                                       "音乐、朗读、录音：指先播放音乐背景，然\n后朗读，最后录音。"));
    aboutLayout->addWidget(Memo1);
    Button4 = button(about, "Button4", QStringLiteral("查看录音设置帮助     "));
    aboutLayout->addWidget(Button4);
    PageControl1->addTab(about, QStringLiteral("录音说明"));

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    top->addWidget(StatusBar1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
}

void TFrecunit1::ComboBox1Change() { m_recorder.selectInput(ComboBox1->currentIndex()); }

// setLevel() takes the slider's value, 0 to 100, and also returns the text for Label1.
void TFrecunit1::TrackBar1Change() { Label1->setText(m_recorder.setLevel(TrackBar1->value())); }

// Asks m_recorder and m_save afresh on each call instead of keeping a copy of their state. The
// record buttons are also off during a save, because a new recording would replace the temporary
// file that the save is reading; playing stays possible then.
void TFrecunit1::updateButtons()
{
    const bool recording = m_recorder.isRecording();
    const bool saving = m_save.isRunning();
    ImgRecord->setVisible(recording);
    bass_stop->setEnabled(recording);
    for (QPushButton *b : {bass_rec1, bass_rec2, bass_rec3})
        b->setEnabled(!recording && !saving);
    bass_play->setEnabled(m_recorder.hasRecording());
    bass_save->setEnabled(m_recorder.hasRecording() && !saving);
}

void TFrecunit1::StartRecording1()
{
    // Tested here as well as in updateButtons(), since the handlers are public and can be called
    // without a click on an enabled button.
    if (m_save.isRunning())
        return;
    switch (m_recorder.start()) {
    case Recorder::Start::NoInput:
        // Without an input nothing was started, and the click ends without a message.
        return;
    case Recorder::Start::Failed:
        updateButtons();
        showStandardError(m_recorder.error());
        return;
    case Recorder::Start::Started:
        m_tag = 0;
        Timer1->start();
        updateButtons();
        return;
    }
}

void TFrecunit1::bass_rec2Click()
{
    // Reading is started before the recording. The hook may be unset, and calling an empty
    // std::function would throw.
    if (m_hooks.readFromStart)
        m_hooks.readFromStart();
    StartRecording1();
}

void TFrecunit1::bass_rec3Click()
{
    if (m_hooks.playMusic)
        m_hooks.playMusic();
    if (m_hooks.readFromStart)
        m_hooks.readFromStart();
    StartRecording1();
}

void TFrecunit1::Timer1Timer()
{
    // A recording that ended by itself (the sound server went away, the disk filled, the file is
    // as long as a WAV can be) stops here: the count stops with it, what was recorded is kept.
    if (m_recorder.isRecording()) {
        const QString interruption = m_recorder.interruption();
        if (!interruption.isEmpty()) {
            endRecording(interruption);
            return;
        }
    }
    // Counts the ticks since the start: 1 shows the dim picture, 2 the bright one, and so on by
    // turns.
    ++m_tag;
    if (ImgRecord->isVisible())
        ImgRecord->setPixmap(m_tag % 2 ? m_mic2 : m_mic1);
    StatusBar1->showMessage(m_recorder.tick());
}

// The recorder, the timer and the buttons are settled before any message appears. At most one
// message is shown: the interruption first, then a file that could not be completed, then one that
// cannot be played. The result tells only whether stop() succeeded, so a recording that is
// complete but not playable still returns true and bass_stopClick() goes on to the save dialog.
bool TFrecunit1::endRecording(const QString &interruption)
{
    const bool ok = m_recorder.stop();
    Timer1->stop();
    updateButtons();
    if (!interruption.isEmpty())
        showStandardError(interruption);
    else if (!ok)
        showStandardError(m_recorder.error());
    else if (!m_recorder.playable())
        showStandardError(QStringLiteral("Error creating stream from recorded data!"));
    return ok;
}

void TFrecunit1::bass_stopClick()
{
    // A recording whose file could not be completed is not offered for saving.
    if (m_recorder.isRecording() && !endRecording())
        return;
    saveRecording();
}

void TFrecunit1::bass_saveClick()
{
    if (!m_recorder.isRecording() && m_recorder.hasRecording())
        saveRecording();
}

void TFrecunit1::saveRecording()
{
    if (m_save.isRunning())
        return;
    // Goes in as the preselected filter, MP3, and comes back as the user's choice, which alone
    // decides the format: save() appends the matching extension to the stem.
    int filter = kMp3FilterIndex;
    const QString chosen = m_dialogs.getSaveFileName(QString(), QString(), QString::fromUtf8(kSoundFileFilter),
                                                     &filter, false);
    // Cancelled: the recording stays in the temporary file, and "保存录音" offers it again.
    if (chosen.isEmpty())
        return;
    save(soundFileStem(chosen), filter == kMp3FilterIndex);
}

void TFrecunit1::save(const QString &stem, bool mp3)
{
    const QString target = stem + (mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"));
    Edit1->setText(target);
    // The encoder is looked up only for MP3; a WAV is a plain copy and gets an empty path.
    m_save.start(m_recorder.tempWav(), target, mp3, mp3 ? findLame() : QString());
    // The save runs on from here, so this turns the record and save buttons off; saveFinished()
    // turns them on again.
    updateButtons();
}

void TFrecunit1::saveFinished(int outcome, const QString &target, const QString &error)
{
    // Lets the save's thread end before updateButtons() asks m_save whether it is running. A
    // cancelled save gets its buttons back too, but no message.
    m_save.wait();
    updateButtons();
    if (outcome == RecordingSave::Saved)
        ShowInformation(QStringLiteral("声音录制完毕,保存在：") + target);
    else if (outcome == RecordingSave::Failed)
        showStandardError(error);
}

// Calls stop() directly instead of endRecording(), so that no message box holds up the end of the
// program. cancel() has to precede wait(), which would otherwise last until the whole file is
// saved.
void TFrecunit1::shutdown()
{
    if (m_recorder.isRecording()) {
        m_recorder.stop();
        Timer1->stop();
    }
    m_save.cancel();
    m_save.wait();
}

void TFrecunit1::bass_playClick()
{
    // A play() that fails is reported only if a finished recording exists and is not playable; in
    // the other cases the click stays silent.
    if (!m_recorder.play() && !m_recorder.playable() && m_recorder.hasRecording())
        showStandardError(QStringLiteral("Error creating stream from recorded data!"));
}

void TFrecunit1::Button4Click()
{
    const QString path = TempDir() + QStringLiteral("recordhelp.html");
    // The page lives in the program's resources, which other programs cannot open, so it is copied
    // out first. QFile::copy() does not overwrite, hence the removal of an earlier copy.
    QFile::remove(path);
    if (QFile::copy(QStringLiteral(":/help/recordhelp.html"), path)) {
        // The copy takes over the read-only permissions of the resource; this makes it writable
        // for its owner.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_opener.openFile(path);
    }
}

void TFrecunit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // recorder() lets other code change the recorder while the window is hidden, so the buttons
    // are brought up to date on each showing.
    updateButtons();
}

// Closing while recording ends the recording; what was recorded stays in the temporary file.
void TFrecunit1::closeEvent(QCloseEvent *event)
{
    if (m_recorder.isRecording())
        endRecording();
    QDialog::closeEvent(event);
}

// Escape comes here without passing closeEvent(), so the recording is ended here too. On closing,
// QDialog::closeEvent() calls reject() as well, and the test then finds the recording already
// ended. A save under way continues in both cases.
void TFrecunit1::reject()
{
    if (m_recorder.isRecording())
        endRecording();
    QDialog::reject();
}

} // namespace velmora
