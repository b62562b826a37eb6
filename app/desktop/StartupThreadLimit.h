#pragma once
// Until the main window's first paint, Qt's raster fills and image conversions share a single
// helper thread. Qt hands large fills to the application's thread pool, and the first such fill
// would make a thread for every processor (15 here), which costs the start-up more than the fill
// gains. After the first paint the pool gets its own size back; the limit also ends with the
// object, so a start that fails or a window never painted leaves the pool as it was.

#include <QThreadPool>

namespace velmora {

class StartupThreadLimit {
public:
    StartupThreadLimit()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~StartupThreadLimit() { end(); }
    StartupThreadLimit(const StartupThreadLimit &) = delete;
    StartupThreadLimit &operator=(const StartupThreadLimit &) = delete;

    void end()
    {
        if (m_threads > 0)
            QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        m_threads = 0;
    }

private:
    int m_threads;
};

} // namespace velmora
