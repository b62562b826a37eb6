/*
 * Runs one book export at a time on the job's own thread and turns its progress and end into
 * signals. start() claims m_running, joins the thread before it, clears m_cancel and gives the
 * plan to BookExport, which watches that flag. m_running falls before finished is emitted, so a
 * receiver already sees the job idle.
 */
#include "documents/book/BookJob.h"

namespace velmora {

BookJob::BookJob(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<BookProgress>();
    qRegisterMetaType<BookResult>();
}

BookJob::~BookJob()
{
    // The flag goes first: wait() alone would block until the whole book is made.
    cancel();
    wait();
}

bool BookJob::start(BookPlan plan, BookSettings settings, QString out)
{
    if (m_running.exchange(true))
        return false;
    // Assigning to a std::thread that is still joinable would end the program.
    wait(); // the thread of the export before, which has already said it finished
    m_cancel = false;
    m_thread = std::thread([this, plan = std::move(plan), settings = std::move(settings), out = std::move(out)] {
        const BookResult result = BookExport().run(plan, settings, out, m_cancel,
                                                   [this](const BookProgress &p) { Q_EMIT progress(p); });
        m_running = false;
        Q_EMIT finished(result);
    });
    return true;
}

void BookJob::cancel()
{
    m_cancel = true;
}

void BookJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString BookJob::outcomeText(const BookResult &result, const QString &out)
{
    switch (result.outcome) {
    case BookResult::Done:
        if (result.skipped > 0)
            return QStringLiteral("有声书已导出到 %1：新生成 %2 个文件，%3 个已完成的章节跳过。")
                .arg(out)
                .arg(result.made)
                .arg(result.skipped);
        return QStringLiteral("有声书已导出到 %1：共 %2 个文件。").arg(out).arg(result.made);
    case BookResult::Cancelled:
        return QStringLiteral("导出已取消；已完成的 %1 个章节保留，下次导出时会跳过。").arg(result.made + result.skipped);
    case BookResult::Failed:
        break;
    }
    return result.error;
}

} // namespace velmora
