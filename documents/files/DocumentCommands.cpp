#include "documents/files/DocumentCommands.h"

#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"
#include "documents/files/BackgroundWork.h"
#include "documents/files/HistoryStore.h"
#include "documents/files/TextDecoding.h"
#include "documents/files/WordConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace velmora {

namespace {

const QString kAskSave = QStringLiteral("文章已被修改，要保存吗？");

bool isWordSuffix(const QString &upperSuffix)
{
    return upperSuffix == QStringLiteral(".DOC") || upperSuffix == QStringLiteral(".DOCX")
        || upperSuffix == QStringLiteral(".ODT");
}

// Documents the converter reads that the Word entry does not list.
bool isConverterSuffix(const QString &suffix)
{
    return suffix.compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0
        || suffix.compare(QStringLiteral("wps"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Holds the flag from the start of a command to its last step, which may come after the command
// returned, in the continuation of its background work; meanwhile a command reached again (a
// timer, a queued event, a file handed over) does nothing or waits. Then runs what waited for the
// command to end.
class DocumentCommands::BusyScope {
public:
    BusyScope(bool &busy, std::function<void()> after)
        : m_busy(busy)
        , m_after(std::move(after))
    {
        m_busy = true;
    }
    ~BusyScope()
    {
        m_busy = false;
        m_after();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
    std::function<void()> m_after;
};

QString DocumentCommands::openFilter()
{
    return QStringLiteral("文本文件(*.txt);;Word文件(*.doc *.docx *.odt);;所有文件(*)");
}

DocumentCommands::DocumentCommands(OpenServices services)
    : m_services(std::move(services))
    , m_queue(std::make_unique<QObject>())
{
}

DocumentCommands::~DocumentCommands()
{
    // A file still loading: its work ends here and its continuation is dropped while what it
    // refers to is still there; nothing waits for the command any more.
    m_pending.clear();
    if (!m_held.expired())
        m_services.work.abandon();
}

DocumentCommands::Busy DocumentCommands::holdBusy()
{
    Busy busy = std::make_shared<BusyScope>(m_busy, [this] { openPendingLater(); });
    m_held = busy;
    return busy;
}

void DocumentCommands::openPendingLater()
{
    if (m_pending.isEmpty())
        return;
    // After the command has returned, and its boxes with it.
    QMetaObject::invokeMethod(m_queue.get(), [this] {
        if (m_busy || m_pending.isEmpty())
            return; // the command that is busy now opens it when it ends
        const QString next = m_pending.takeFirst();
        runCommand([&] { openFile(next); });
    }, Qt::QueuedConnection);
}

DocumentCommands::Kind DocumentCommands::kindForOpen(const QString &path)
{
    // The word processor's documents go to the converter, as the dialog's second entry says; any
    // other file chosen among all files is read as text (the reader refuses what is not text).
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        return Kind::Text;
    return isWordSuffix(QLatin1Char('.') + suffix.toUpper()) || isConverterSuffix(suffix) ? Kind::Word : Kind::Text;
}

DocumentCommands::Kind DocumentCommands::kindForHistory(const QString &path)
{
    // The history knows text files and the Word documents Open records; anything else (".rtf")
    // loads nothing.
    const QString upper = path.toUpper();
    if (upper.endsWith(QStringLiteral(".TXT")))
        return Kind::Text;
    const qsizetype dot = upper.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && upper.lastIndexOf(QLatin1Char('/')) < dot && isWordSuffix(upper.mid(dot)))
        return Kind::Word;
    return Kind::Other;
}

bool DocumentCommands::mayReplaceText()
{
    if (!m_services.editor.isModified())
        return true;
    // 取消 (and Escape) keeps the text and does nothing; 否 lets the text go.
    switch (AskYesNoCancel(kAskSave)) {
    case MessageBoxes::Choice::Cancel:
        return false;
    case MessageBoxes::Choice::No:
        return true;
    case MessageBoxes::Choice::Yes:
        break;
    }
    try {
        return m_services.files.SB_saveClick();
    } catch (const FileWriteError &e) {
        showStandardError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool DocumentCommands::askAboutSize(const QString &path) const
{
    const qint64 size = QFileInfo(path).size();
    if (size <= m_largeFile)
        return true;
    return AskYesNo(QStringLiteral("文件 %1 有 %2 MB，打开它可能要很长时间，要打开吗？")
                        .arg(path)
                        .arg(double(size) / (1024.0 * 1024.0), 0, 'f', 0));
}

void DocumentCommands::N35Click()
{
    if (m_busy)
        return;
    const Busy busy = holdBusy();
    if (m_services.requestStop)
        m_services.requestStop();
    if (m_services.readingActive && m_services.readingActive())
        return;
    if (!m_services.editor.isModified()) {
        m_services.files.setNameOfUnloadedFile(QString());
        m_services.editor.setText(QString());
        m_services.editor.setModified(false);
    } else if (const MessageBoxes::Choice choice = AskYesNoCancel(kAskSave); choice == MessageBoxes::Choice::Cancel) {
        return; // Escape: the text and its file name stay as they were
    } else if (choice == MessageBoxes::Choice::Yes) {
        // The text stays: a second New empties it.
        m_services.files.SB_saveClick();
    } else {
        m_services.editor.setText(QString());
        m_services.files.setNameOfUnloadedFile(QString());
        m_services.editor.setModified(true);
    }
    if (m_services.showFileName)
        m_services.showFileName(QString());
}

void DocumentCommands::load(const QString &path, Kind kind, Busy busy, std::function<void(Loaded)> then)
{
    if (kind == Kind::Text) {
        m_services.editor.setText(QString());
        auto decoded = std::make_shared<DecodedText>();
        m_services.work.start(
            QStringLiteral("正在打开 ") + path, [decoded, path] { *decoded = readTextFile(path); }, {}, m_queue.get(),
            [this, path, decoded, busy = std::move(busy), then = std::move(then)](std::exception_ptr failure) {
                try {
                    if (failure)
                        std::rethrow_exception(failure);
                } catch (const FileReadError &e) {
                    showStandardError(QString::fromUtf8(e.what()));
                    then(Loaded::Failed);
                    return;
                }
                m_services.editor.setText(decoded->text);
                m_services.files.setLoadedFile(path, *decoded);
                then(loaded(path));
            });
        return;
    }
    // The editor keeps its text until the conversion is over: cancelled, it changes nothing.
    auto text = std::make_shared<QString>();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const WordConverter *converter = &m_services.converter;
    m_services.work.start(
        QStringLiteral("正在转换 ") + path, [converter, path, text, cancelled] { *text = converter->convert(path, cancelled.get()); },
        [cancelled] { *cancelled = true; }, m_queue.get(),
        [this, path, text, busy = std::move(busy), then = std::move(then)](std::exception_ptr failure) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const ConversionError &e) {
                if (e.kind() == ConversionError::Kind::Cancelled) {
                    then(Loaded::Cancelled);
                    return;
                }
                m_services.editor.setText(QString());
                if (e.kind() == ConversionError::Kind::TimedOut) {
                    ShowPlainMessage(QStringLiteral("%1 的转换在 %2 秒内没有完成，已停止转换。")
                                         .arg(path)
                                         .arg(std::max(1, (m_services.converter.timeoutMs() + 999) / 1000)));
                } else {
                    ShowPlainMessage(path + QStringLiteral(" 可能已打开"));
                }
                // The document is named all the same; Save treats it as untitled.
                m_services.files.setCurrentFileName(path);
                then(Loaded::Failed);
                return;
            }
            m_services.editor.setText(*text);
            m_services.files.setCurrentFileName(path);
            then(loaded(path));
        });
}

// The loaded file's last steps, shared by both kinds.
DocumentCommands::Loaded DocumentCommands::loaded(const QString &path)
{
    m_services.editor.setModified(false);
    if (m_services.showFileName)
        m_services.showFileName(path);
    if (m_services.files.unreadableBytes() > 0) {
        ShowWarning(QStringLiteral("文件 \"%1\" 中有 %2 个字节无法按 %3 编码读取，文中以替换字符“\uFFFD”显示；"
                                   "如果保存这篇文章，这些字节将被替换。")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(m_services.files.unreadableBytes())
                        .arg(m_services.files.encoding().displayName()));
    }
    return Loaded::Done;
}

void DocumentCommands::SB_openClick()
{
    openAfterAsking([this] {
        int filterIndex = 1;
        const QString start = m_folders.startFolder(m_services.files.currentFileName());
        const QString chosen = m_services.dialogs.getOpenFileName(QStringLiteral("打开"), start, openFilter(), &filterIndex);
        m_folders.remember(chosen);
        return chosen;
    });
}

void DocumentCommands::openFile(const QString &path)
{
    if (m_busy) {
        // Handed over by a second start while a box of a command is open: opened once it closed.
        m_pending.append(path);
        return;
    }
    openAfterAsking([&path] {
        if (QFileInfo::exists(path))
            return path;
        ShowWarning(QStringLiteral("文件不存在!"));
        return QString();
    });
}

// Open's steps around choosing the file: one open at a time, the reading stopped, the text saved
// if the user wants; an empty choice opens nothing.
void DocumentCommands::openAfterAsking(const std::function<QString()> &choose)
{
    if (m_busy)
        return;
    Busy busy = holdBusy();
    if (m_services.requestStop)
        m_services.requestStop();
    if (!mayReplaceText())
        return;
    const QString path = choose();
    if (!path.isEmpty())
        openChosen(path, std::move(busy));
}

void DocumentCommands::openChosen(const QString &path, Busy busy)
{
    if (!isRegularFile(path)) {
        showStandardError(QString::fromUtf8(NotARegularFileError(path).what()));
        return;
    }
    if (!askAboutSize(path))
        return;
    const Kind kind = kindForOpen(path);
    load(path, kind, std::move(busy), [this, path, kind](Loaded loaded) {
        // An unreadable text file changes neither the name nor the history, a cancelled conversion
        // nothing at all.
        if (loaded == Loaded::Cancelled || (loaded == Loaded::Failed && kind == Kind::Text))
            return;
        m_services.history.recordHistory(path);
    });
}

void DocumentCommands::openFromHistory(const std::optional<QString> &selected)
{
    if (!selected || m_busy)
        return;
    Busy busy = holdBusy();
    const QString name = *selected;
    if (m_services.requestStop)
        m_services.requestStop();
    if (m_services.readingActive && m_services.readingActive())
        return;
    if (!mayReplaceText())
        return;

    // The name is the document's from here on, even when nothing of it reaches the editor; the
    // editor's text is not that file's, so Save asks before it writes anywhere.
    m_services.files.setNameOfUnloadedFile(name);
    if (!QFileInfo::exists(name)) {
        ShowWarning(QStringLiteral("文件不存在!"));
        return;
    }
    if (!isRegularFile(name)) {
        showStandardError(QString::fromUtf8(NotARegularFileError(name).what()));
        return;
    }
    if (!askAboutSize(name))
        return;
    const Kind kind = kindForHistory(name);
    if (kind == Kind::Other) {
        m_services.editor.setText(QString());
        openedFromHistory(name);
        return;
    }
    load(name, kind, std::move(busy), [this, name, kind](Loaded loaded) {
        if (loaded == Loaded::Cancelled || (loaded == Loaded::Failed && kind == Kind::Text))
            return;
        openedFromHistory(name);
    });
}

void DocumentCommands::openedFromHistory(const QString &name)
{
    m_services.editor.setModified(false);
    if (m_services.history.refreshHistory(name) && m_services.showFileName)
        m_services.showFileName(name);
}

void DocumentCommands::openDraft(const QString &body)
{
    if (m_busy)
        return;
    const Busy busy = holdBusy();
    if (!mayReplaceText())
        return;
    if (m_services.requestStop)
        m_services.requestStop();
    m_services.editor.setText(body);
    m_services.editor.setModified(false);
}

void DocumentCommands::deleteHistoryRecord(const QString &fileName) { m_services.history.deleteHistory(fileName); }

} // namespace velmora
