/*
 * Turns the user's choices into a plan, a settings object and an output path, and hands the three
 * to m_job. loadBook() fills m_plan and one tree row per chapter in the same order; editedPlan()
 * later lays the ticks and titles over a copy, so m_plan stays as it was read. startExport()
 * checks the combination and starts the job, whose queued signals come back through showProgress()
 * and finished(). In between, setExporting() locks the inputs. A running job has to be cancelled
 * and waited for before the dialog goes, in reject() as in the destructor.
 */
#include "documents/book/ui/BookDialog.h"

#include "core/DesktopServices.h"
#include "documents/book/BookPlan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Column numbers of the chapter tree, in the order of its header labels. The tick and the title
// share TitleColumn, where editedPlan() reads both.
enum Column { TitleColumn, CharsColumn, DurationColumn };

const char kDocumentFilter[] = "文本和Word文件(*.txt *.doc *.docx *.odt *.rtf *.wps);;所有文件(*)";

// A control named for a screen reader by its caption (without the key's mark).
template <typename W>
W *named(W *widget, const QString &name)
{
    // Handing back the same pointer with its own type lets the constructor create, name and store
    // a control in one expression.
    widget->setAccessibleName(name);
    return widget;
}

QLabel *buddyLabel(const QString &caption, QWidget *buddy)
{
    // The & mark in the caption gives the label a shortcut key, and the buddy is the widget that
    // key focuses; a line edit or a tree has no caption of its own to carry the mark.
    auto *label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The controls are created without a parent and get one when their layouts are installed on the
// dialog, which then owns them. The signals are connected after the starting values are set, so no
// slot runs on a half-built window.
BookDialog::BookDialog(FileDialogs &dialogs, BookSettings defaults, std::function<QString(const QString &)> prepare,
                       QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_defaults(std::move(defaults))
    , m_prepare(std::move(prepare))
{
    setObjectName(QStringLiteral("BookDialog"));
    setWindowTitle(QStringLiteral("导出有声书"));

    // The book.
    m_source = named(new QLineEdit, QStringLiteral("书稿"));
    m_source->setReadOnly(true);
    m_fileButton = named(new QPushButton(QStringLiteral("选择文件(&O)…")), QStringLiteral("选择文件"));
    m_folderButton = named(new QPushButton(QStringLiteral("选择文件夹(&D)…")), QStringLiteral("选择文件夹"));
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(m_fileButton);
    sourceRow->addWidget(m_folderButton);

    m_chapters = named(new QTreeWidget, QStringLiteral("章节"));
    m_chapters->setObjectName(QStringLiteral("BookChapters"));
    m_chapters->setAccessibleDescription(QStringLiteral("空格键勾选或取消章节，F2 修改章节标题"));
    m_chapters->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("字数"), QStringLiteral("预计时长")});
    m_chapters->setRootIsDecorated(false);
    m_chapters->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    m_chapters->header()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    m_chapters->header()->setStretchLastSection(false);
    m_chapters->setMinimumHeight(180);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("BookSummary"));
    m_summary->setWordWrap(true);

    // Where it goes.
    m_perChapter = named(new QRadioButton(QStringLiteral("每章一个文件(&E)")), QStringLiteral("每章一个文件"));
    m_oneFile = named(new QRadioButton(QStringLiteral("整本书一个MP3文件，带章节标记(&B)")),
                      QStringLiteral("整本书一个MP3文件，带章节标记"));
    m_perChapter->setChecked(true);
    m_format = named(new QComboBox, QStringLiteral("格式"));
    m_format->addItems({QStringLiteral("MP3"), QStringLiteral("WAV")});
    m_out = named(new QLineEdit, QStringLiteral("保存到"));
    m_outButton = named(new QPushButton(QStringLiteral("浏览(&R)…")), QStringLiteral("浏览保存位置"));
    auto *outRow = new QHBoxLayout;
    outRow->addWidget(m_out, 1);
    outRow->addWidget(m_outButton);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_perChapter);
    modeRow->addWidget(m_oneFile);
    modeRow->addStretch();

    // Tags, loudness, subtitles.
    m_album = named(new QLineEdit, QStringLiteral("专辑"));
    m_artist = named(new QLineEdit, QStringLiteral("演播者"));
    m_artist->setPlaceholderText(m_defaults.voiceName);
    m_year = named(new QSpinBox, QStringLiteral("年份"));
    // Zero is the minimum, and a spin box shows its special text at the minimum: a year of 0 reads
    // 无 on the screen and reaches the settings as 0.
    m_year->setRange(0, 9999);
    m_year->setSpecialValueText(QStringLiteral("无"));
    m_year->setValue(QDate::currentDate().year());
    m_loudness = named(new QCheckBox(QStringLiteral("统一响度(&L)")), QStringLiteral("统一响度"));
    m_loudness->setChecked(m_defaults.loudnessLufs.has_value());
    m_lufs = named(new QDoubleSpinBox, QStringLiteral("目标响度"));
    // The range has to come before the value. A spin box clamps to the range it has at that
    // moment, and the standard one starts at 0, so -16.0 set first would become 0.
    m_lufs->setRange(-40, -5);
    m_lufs->setDecimals(1);
    m_lufs->setSuffix(QStringLiteral(" LUFS"));
    m_lufs->setValue(m_defaults.loudnessLufs.value_or(-16.0));
    m_subtitles = named(new QCheckBox(QStringLiteral("同时生成字幕文件（LRC 和 SRT）(&T)")),
                        QStringLiteral("同时生成字幕文件（LRC 和 SRT）"));
    m_subtitles->setChecked(m_defaults.subtitles);
    auto *loudRow = new QHBoxLayout;
    loudRow->addWidget(m_loudness);
    loudRow->addWidget(m_lufs);
    loudRow->addStretch();

    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("书稿(&K)："), m_source), sourceRow);
    form->addRow(buddyLabel(QStringLiteral("章节(&H)："), m_chapters), m_chapters);
    form->addRow(QString(), m_summary);
    form->addRow(QStringLiteral("输出："), modeRow);
    form->addRow(buddyLabel(QStringLiteral("格式(&M)："), m_format), m_format);
    form->addRow(buddyLabel(QStringLiteral("保存到(&V)："), m_out), outRow);
    form->addRow(buddyLabel(QStringLiteral("专辑(&A)："), m_album), m_album);
    form->addRow(buddyLabel(QStringLiteral("演播者(&P)："), m_artist), m_artist);
    form->addRow(buddyLabel(QStringLiteral("年份(&Y)："), m_year), m_year);
    form->addRow(QStringLiteral("响度："), loudRow);
    form->addRow(QString(), m_subtitles);

    m_progress = named(new QProgressBar, QStringLiteral("全书进度"));
    m_progress->setObjectName(QStringLiteral("BookProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("全书 %p%"));
    m_chapterProgress = named(new QProgressBar, QStringLiteral("本章进度"));
    m_chapterProgress->setObjectName(QStringLiteral("ChapterProgress"));
    m_chapterProgress->setRange(0, 100);
    m_chapterProgress->setValue(0);
    m_chapterProgress->setFormat(QStringLiteral("本章 %p%"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("BookStatus"));
    m_status->setWordWrap(true);
    m_start = named(new QPushButton(QStringLiteral("开始导出(&S)")), QStringLiteral("开始导出"));
    m_cancel = named(new QPushButton(QStringLiteral("取消(&C)")), QStringLiteral("取消"));
    m_close = named(new QPushButton(QStringLiteral("关闭")), QStringLiteral("关闭"));
    m_start->setDefault(true);
    m_cancel->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_chapterProgress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_fileButton, &QPushButton::clicked, this, &BookDialog::chooseFile);
    connect(m_folderButton, &QPushButton::clicked, this, &BookDialog::chooseFolder);
    connect(m_outButton, &QPushButton::clicked, this, &BookDialog::chooseOutput);
    // The two radio buttons share a parent and exclude each other, so picking either one toggles
    // m_perChapter, and this connection covers both directions.
    connect(m_perChapter, &QRadioButton::toggled, this, &BookDialog::outputModeChanged);
    connect(m_format, &QComboBox::currentIndexChanged, this, &BookDialog::outputModeChanged);
    connect(m_loudness, &QCheckBox::toggled, m_lufs, &QWidget::setEnabled);
    // A tick and a new title both arrive as itemChanged, so the totals and the start button follow
    // either edit.
    connect(m_chapters, &QTreeWidget::itemChanged, this, &BookDialog::updateSummary);
    connect(m_start, &QPushButton::clicked, this, &BookDialog::startExport);
    connect(m_cancel, &QPushButton::clicked, this, &BookDialog::cancelExport);
    connect(m_close, &QPushButton::clicked, this, &BookDialog::reject);
    // Queued delivery runs both slots from the dialog's own event loop, whichever thread emits. It
    // also means that a signal can arrive after the state it tells of has passed, which
    // showProgress() allows for.
    connect(&m_job, &BookJob::progress, this, &BookDialog::showProgress, Qt::QueuedConnection);
    connect(&m_job, &BookJob::finished, this, &BookDialog::finished, Qt::QueuedConnection);
    updateSummary();
}

BookDialog::~BookDialog()
{
    // The run is ended while the whole dialog still exists; the members and the child widgets are
    // destroyed only after this body.
    m_job.cancel();
    m_job.wait();
}

bool BookDialog::loadBook(const QString &path)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The source is read inside this call and the window does not respond until it returns, hence
    // the wait cursor. An empty result means failure, and error then holds the text for the status
    // line.
    std::optional<BookPlan> plan = planBook(path, &error);
    QApplication::restoreOverrideCursor();
    // Set before defaultOutput() is called below, which looks at this field to tell a folder from
    // a document. The path shows even when reading it failed.
    m_source->setText(QDir::toNativeSeparators(path));
    m_chapters->clear();
    if (!plan) {
        // The plan is emptied along with the tree, since editedPlan() pairs the two by position.
        // updateSummary() then finds no chapter and disables the start button.
        m_plan = BookPlan{};
        m_status->setText(error);
        updateSummary();
        return false;
    }
    m_plan = std::move(*plan);
    // Each setter below would otherwise emit itemChanged and have the whole plan copied and added
    // up again for a half-filled row. Only the tree widget's own signals are held back; its model
    // still tells the view of the new rows.
    const QSignalBlocker blocker(m_chapters);
    for (const BookChapter &chapter : m_plan.chapters) {
        auto *item = new QTreeWidgetItem(m_chapters);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(TitleColumn, Qt::Checked);
        item->setText(TitleColumn, chapter.title);
        item->setText(CharsColumn, QString::number(chapter.chars()));
        item->setText(DurationColumn, durationText(estimatedSeconds(chapter.chars(), m_defaults.rate)));
        item->setTextAlignment(CharsColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(DurationColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (m_chapters->topLevelItemCount() > 0)
        m_chapters->setCurrentItem(m_chapters->topLevelItem(0));
    // Loading a book replaces the album and the output path, typed ones included.
    m_album->setText(m_plan.name);
    m_out->setText(QDir::toNativeSeparators(defaultOutput(m_oneFile->isChecked())));
    m_status->setText(m_plan.notes.join(u'\n'));
    m_progress->setValue(0);
    // The blocker lasts to the end of the function, so this one call makes up for the signals it
    // held back.
    updateSummary();
    return true;
}

QString BookDialog::defaultOutput(bool oneFile) const
{
    if (m_plan.folder.isEmpty())
        return {};
    // Beside the document, or beside the folder of documents (not among them).
    const QFileInfo source(QDir::fromNativeSeparators(m_source->text()));
    // For the folder D:/books/novel and the name novel, absoluteDir() is D:/books and the stem
    // D:/books/novel, which gives D:/books/novel.mp3 or the folder "D:/books/novel 有声书". For a
    // document the stem lies in the plan's own folder.
    const QString stem = (source.isDir() ? source.absoluteDir() : QDir(m_plan.folder)).filePath(m_plan.name);
    if (oneFile)
        return stem + (m_format->currentIndex() == 1 ? QStringLiteral(".wav") : QStringLiteral(".mp3"));
    return stem + QStringLiteral(" 有声书");
}

BookPlan BookDialog::editedPlan() const
{
    BookPlan plan = m_plan;
    // Row i belongs to chapter i, so the rows must keep the order in which loadBook() added them.
    // Sorting the tree would put ticks and titles on the wrong chapters.
    for (int i = 0; i < m_chapters->topLevelItemCount() && i < plan.chapters.size(); ++i) {
        const QTreeWidgetItem *item = m_chapters->topLevelItem(i);
        plan.chapters[i].enabled = item->checkState(TitleColumn) == Qt::Checked;
        const QString title = item->text(TitleColumn).trimmed();
        // A title cleared to blanks falls back to the one read from the source.
        if (!title.isEmpty())
            plan.chapters[i].title = title;
    }
    return plan;
}

BookSettings BookDialog::chosenSettings() const
{
    // Starting from the defaults carries over what the dialog has no control for, such as the
    // rate.
    BookSettings s = m_defaults;
    s.mp3 = m_format->currentIndex() == 0;
    s.album = m_album->text().trimmed();
    s.artist = m_artist->text().trimmed();
    s.year = m_year->value();
    // An unticked box gives an empty optional, whatever number still stands in the spin box.
    s.loudnessLufs = m_loudness->isChecked() ? std::optional<double>(m_lufs->value()) : std::nullopt;
    s.subtitles = m_subtitles->isChecked();
    return s;
}

QString BookDialog::outputPath() const { return QDir::fromNativeSeparators(m_out->text().trimmed()); }

void BookDialog::setOutputPath(const QString &path) { m_out->setText(QDir::toNativeSeparators(path)); }

void BookDialog::setOneFile(bool oneFile) { (oneFile ? m_oneFile : m_perChapter)->setChecked(true); }

void BookDialog::chooseFile()
{
    int filter = 1;
    const QString path = m_dialogs.getOpenFileName(QStringLiteral("选择书稿"), m_plan.folder,
                                                   QString::fromUtf8(kDocumentFilter), &filter);
    if (!path.isEmpty())
        loadBook(path);
}

void BookDialog::chooseFolder()
{
    const QString path = m_dialogs.getExistingDirectory(QStringLiteral("选择书稿所在的文件夹"), m_plan.folder);
    if (!path.isEmpty())
        loadBook(path);
}

void BookDialog::chooseOutput()
{
    if (m_oneFile->isChecked()) {
        // The file dialog counts its filters from 1 and the combo box from 0, so MP3 at index 0
        // becomes filter 1.
        int filter = m_format->currentIndex() + 1;
        const QString path = m_dialogs.getSaveFileName(QStringLiteral("有声书保存为"), outputPath(),
                                                       QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)"), &filter, true);
        if (!path.isEmpty())
            setOutputPath(path);
        return;
    }
    // Opens at the parent of the current output: for "D:/books/novel 有声书" that is D:/books. The
    // folder picked is then used as it is, with no subfolder added.
    const QString path = m_dialogs.getExistingDirectory(QStringLiteral("选择保存章节文件的文件夹"),
                                                        QFileInfo(outputPath()).absolutePath());
    if (!path.isEmpty())
        setOutputPath(path);
}

// Runs on a change of the mode or of the format. Setting the format back to MP3 emits
// currentIndexChanged and so enters this method once more; the inner call already finds index 0
// and settles the path, and the outer one then repeats the same steps with the same result.
void BookDialog::outputModeChanged()
{
    // A WAV has no chapter marks: one file with marks is an MP3.
    if (m_oneFile->isChecked() && m_format->currentIndex() == 1)
        m_format->setCurrentIndex(0);
    const QString out = outputPath();
    // A path the dialog suggested itself follows the mode and the format; one the user chose is
    // kept, apart from the ending added below. Both modes are compared, as the field still holds
    // the suggestion made before the change.
    const bool wasDefault = out.isEmpty() || out == defaultOutput(true) || out == defaultOutput(false)
        || out == defaultOutput(true).chopped(4) + QStringLiteral(".wav");
    if (wasDefault)
        setOutputPath(defaultOutput(m_oneFile->isChecked()));
    else if (m_oneFile->isChecked() && !BookExport::isOneFile(out))
        setOutputPath(out + QStringLiteral(".mp3"));
}

void BookDialog::updateSummary()
{
    // Counts from the edited copy, so unticked chapters drop out of the characters and the time
    // but stay in the total number of chapters.
    const BookPlan plan = editedPlan();
    qsizetype chars = 0;
    int count = 0;
    for (const BookChapter &chapter : plan.chapters) {
        if (chapter.enabled) {
            chars += chapter.chars();
            ++count;
        }
    }
    if (plan.chapters.isEmpty()) {
        m_summary->setText(QStringLiteral("请选择一个文本文件或一个文件夹。"));
    } else {
        m_summary->setText(QStringLiteral("选中 %1 章（共 %2 章），%3 字，预计时长 %4")
                               .arg(count)
                               .arg(plan.chapters.size())
                               .arg(chars)
                               .arg(durationText(estimatedSeconds(chars, m_defaults.rate))));
    }
    // Also asks the job, because a change in the tree must not bring the start button back during
    // a run.
    m_start->setEnabled(count > 0 && !m_job.isRunning());
}

bool BookDialog::startExport()
{
    if (m_job.isRunning())
        return false;
    BookPlan plan = editedPlan();
    if (plan.enabledIndexes().isEmpty()) {
        m_status->setText(QStringLiteral("没有选中要导出的章节"));
        return false;
    }
    const QString out = outputPath();
    if (out.isEmpty()) {
        m_status->setText(QStringLiteral("请选择保存的位置"));
        return false;
    }
    if (m_prepare) {
        // Works on the local copy. m_plan keeps the text as it was read, so a second export does
        // not prepare text that was prepared before.
        for (BookChapter &chapter : plan.chapters)
            chapter.text = m_prepare(chapter.text);
    }
    BookSettings settings = chosenSettings();
    if (m_oneFile->isChecked() && !BookExport::isOneFile(out)) {
        m_status->setText(QStringLiteral("整本书一个文件时，保存的文件名要以 .mp3 结尾"));
        return false;
    }
    if (!m_oneFile->isChecked() && BookExport::isOneFile(out)) {
        m_status->setText(QStringLiteral("每章一个文件时，请选择一个文件夹"));
        return false;
    }
    // The inputs are locked only after the job has accepted the work; when it refuses, the dialog
    // stays as it was.
    if (!m_job.start(std::move(plan), std::move(settings), out))
        return false;
    m_progress->setValue(0);
    m_chapterProgress->setValue(0);
    m_status->setText(QStringLiteral("正在导出……"));
    // Even a run that ends at once cannot get ahead of this line: finished() is queued and waits
    // for the event loop, so unlocking comes after locking.
    setExporting(true);
    return true;
}

void BookDialog::cancelExport()
{
    if (!m_job.isRunning())
        return;
    // This only asks the job to stop. The controls stay locked until finished() arrives, the one
    // place that unlocks them.
    m_status->setText(QStringLiteral("正在取消……"));
    m_job.cancel();
}

void BookDialog::showProgress(const BookProgress &p)
{
    // Progress still in the queue when the job has ended is dropped, or it would overwrite the
    // final message.
    if (!m_job.isRunning())
        return;
    // Whole percents, rounded down: 1500 of 4000 characters give 37. An empty total gives 0 and
    // avoids the division.
    const int percent = p.charsTotal > 0 ? int(p.charsDone * 100 / p.charsTotal) : 0;
    m_progress->setValue(percent);
    m_chapterProgress->setValue(p.chapterPercent);
    // The title goes in last, since a %1 inside it would otherwise be taken for a placeholder by
    // the next arg(). A negative secondsLeft means no estimate, and that part is left out.
    QString text = QStringLiteral("第 %1/%2 章：%3").arg(p.chapter).arg(p.chapters).arg(p.title);
    if (p.secondsLeft >= 0)
        text += QStringLiteral("，还需 %1").arg(durationText(p.secondsLeft));
    m_status->setText(text);
}

void BookDialog::finished(const BookResult &result)
{
    // Waiting comes first, because setExporting(false) leads to updateSummary(), which keeps the
    // start button disabled while the job counts as running.
    m_job.wait();
    setExporting(false);
    if (result.outcome == BookResult::Done) {
        m_progress->setValue(100);
        m_chapterProgress->setValue(100);
    }
    m_status->setText(BookJob::outcomeText(result, QDir::toNativeSeparators(outputPath())));
    // Emitted last, so that a listener finds the controls unlocked and the outcome already shown.
    Q_EMIT exportFinished(result);
}

void BookDialog::setExporting(bool exporting)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_fileButton, m_folderButton, m_chapters, m_perChapter, m_oneFile,
                                                       m_format, m_out, m_outButton, m_album, m_artist, m_year,
                                                       m_loudness, m_lufs, m_subtitles})
        w->setEnabled(!exporting);
    // The loop has just enabled the loudness value along with the rest, so its state is taken from
    // its check box again.
    if (!exporting)
        m_lufs->setEnabled(m_loudness->isChecked());
    // Both buttons are switched before the focus moves below, as a disabled button cannot take it.
    // updateSummary() may disable the start button again when no chapter is ticked.
    m_cancel->setEnabled(exporting);
    m_start->setEnabled(!exporting);
    if (!exporting)
        updateSummary();
    (exporting ? m_cancel : m_start)->setFocus();
}

void BookDialog::reject()
{
    if (m_job.isRunning()) {
        // Blocks until the job has stopped, so the dialog never closes over a running export.
        m_job.cancel();
        m_job.wait();
    }
    QDialog::reject();
}

} // namespace velmora
