#pragma once
// A book export on a thread of its own, for a window: started with a plan and its settings, it
// tells its progress and its end by queued signals, and is cancelled from any thread. It speaks
// through worker processes, not the program's voice, so a reading may go on meanwhile.

#include "documents/book/BookExport.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace velmora {

class BookJob final : public QObject {
    Q_OBJECT
public:
    explicit BookJob(QObject *parent = nullptr);
    ~BookJob() override; // cancels and waits

    // False while a book is being exported.
    bool start(BookPlan plan, BookSettings settings, QString out);
    void cancel();
    bool isRunning() const { return m_running.load(); }
    void wait();

    // What a finished export says to the user: the files made, the ones skipped, or the failure.
    static QString outcomeText(const BookResult &result, const QString &out);

Q_SIGNALS:
    // Emitted on the export's thread; a receiver on another thread gets them queued.
    void progress(const velmora::BookProgress &progress);
    void finished(const velmora::BookResult &result);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::BookProgress)
Q_DECLARE_METATYPE(velmora::BookResult)
