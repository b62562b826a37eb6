#pragma once
// The audiobook dialog: a document or a folder read into its chapters (each with its length and
// the time it takes to hear; untick one to leave it out, F2 to rename it), where the files go (a
// file per chapter, or the whole book in one MP3 with chapter marks), the tags, the loudness and
// the subtitles; then the export's progress, chapter k of N with the time left, and 取消. A thin
// window over the plan and the export, which know nothing of it. Every control is named by its
// caption for a screen reader and reached by its key.

#include "documents/book/BookJob.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class FileDialogs;

class BookDialog final : public QDialog {
    Q_OBJECT
public:
    // defaults: the voice, rate, workers and encoder of the export, and the tags' defaults.
    // prepare, when given, makes a chapter's text ready for the voice (the Cantonese voice's
    // punctuation) as the export starts.
    BookDialog(FileDialogs &dialogs, BookSettings defaults, std::function<QString(const QString &)> prepare = {},
               QWidget *parent = nullptr);
    ~BookDialog() override;

    // Reads a document or a folder into the chapter list; false (with the reason shown) when
    // there is nothing to read out.
    bool loadBook(const QString &path);
    // The plan with the user's ticks and titles.
    BookPlan editedPlan() const;
    BookSettings chosenSettings() const;
    QString outputPath() const;
    void setOutputPath(const QString &path);
    void setOneFile(bool oneFile);

    // 开始导出: false when nothing can start (no chapter, no output, an export running).
    bool startExport();
    void cancelExport();
    bool isExporting() const { return m_job.isRunning(); }
    BookJob &job() { return m_job; }

Q_SIGNALS:
    void exportFinished(const velmora::BookResult &result);

protected:
    void reject() override; // Esc and the close box: a running export is cancelled first

private:
    void chooseFile();
    void chooseFolder();
    void chooseOutput();
    void outputModeChanged();
    void updateSummary();
    void showProgress(const BookProgress &p);
    void finished(const BookResult &result);
    void setExporting(bool exporting);
    QString defaultOutput(bool oneFile) const;

    FileDialogs &m_dialogs;
    BookSettings m_defaults;
    std::function<QString(const QString &)> m_prepare;
    BookPlan m_plan;
    BookJob m_job;

    QLineEdit *m_source = nullptr;
    QPushButton *m_fileButton = nullptr, *m_folderButton = nullptr;
    QTreeWidget *m_chapters = nullptr;
    QLabel *m_summary = nullptr;
    QRadioButton *m_perChapter = nullptr, *m_oneFile = nullptr;
    QComboBox *m_format = nullptr;
    QLineEdit *m_out = nullptr;
    QPushButton *m_outButton = nullptr;
    QLineEdit *m_album = nullptr, *m_artist = nullptr;
    QSpinBox *m_year = nullptr;
    QCheckBox *m_loudness = nullptr;
    QDoubleSpinBox *m_lufs = nullptr;
    QCheckBox *m_subtitles = nullptr;
    QProgressBar *m_progress = nullptr, *m_chapterProgress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_start = nullptr, *m_cancel = nullptr, *m_close = nullptr;
};

} // namespace velmora
