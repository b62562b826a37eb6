#pragma once
// The program's Mandarin readings: the word table and the polyphone model delivered beside the
// executable, loaded once on a thread of its own, and the user's pronunciation list, looked at
// again before every text. A table or model that cannot be read is reported once and left out:
// the voice still reads, with fewer of its own readings.

#include "reading/readings/MandarinReader.h"
#include "reading/readings/PronunciationList.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace velmora::readings {

class MandarinReadings {
public:
    static constexpr const char *kTableFileName = "mandarin-words.bin";
    static constexpr const char *kModelFileName = PolyphoneModel::kFileName;
    static constexpr const char *kUserListFileName = "pronunciation.txt";
    // In the program's temporary folder (kept for the session, never among the user's files): the
    // tables found whole, so that a later start checks only their headers and sizes (TableFile).
    static constexpr const char *kCheckedListFileName = "mandarin-tables-checked";

    // No model path: no model. No checked list: the tables' checksums run at every load.
    MandarinReadings(QString tablePath, QString userListPath, QString modelPath = QString(),
                     QString checkedListPath = QString());
    ~MandarinReadings();
    MandarinReadings(const MandarinReadings &) = delete;
    MandarinReadings &operator=(const MandarinReadings &) = delete;

    // The files in the program folder.
    static MandarinReadings &shared();

    // Starts reading the table (and the user's list) on a thread of its own; later calls do nothing.
    void preload();
    // Reads the user's list alone, so that its problems are told before the table's first use.
    void checkUserList();
    // The readings as they now are: waits for the table the first time, reads the user's list
    // again when its file changed.
    std::shared_ptr<const MandarinReader> reader();
    // Part of the program's shutdown: waits for a load still running. Later loads are made on
    // the caller's thread, so no thread is left to end at exit.
    void shutdown();

    // Why the table or the model could not be read; empty when they were (or are not read yet).
    QString tableError() const;
    // Messages about bad lines of the user's list (see PronunciationFile::setReporter) and about
    // a table or model that was refused; one that came before a reporter was set is handed to it.
    void setProblemReporter(std::function<void(const QString &)> reporter);

private:
    struct Loaded {
        std::shared_ptr<const WordTable> table;
        std::shared_ptr<const PolyphoneModel> model;
        QString error;
    };
    Loaded load();
    void report(const QString &message);

    QString m_tablePath;
    QString m_modelPath;
    QString m_checkedListPath;
    PronunciationFile m_userList;
    mutable std::mutex m_mutex;
    bool m_shutDown = false;
    std::shared_future<Loaded> m_table;
    std::shared_ptr<const MandarinReader> m_reader;
    std::mutex m_reportMutex;
    std::function<void(const QString &)> m_reporter;
    QString m_pendingReport;
};

} // namespace velmora::readings
