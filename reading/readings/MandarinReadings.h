#pragma once
// The program's Mandarin readings: the word table delivered beside the executable, loaded once on
// a thread of its own, and the user's pronunciation list, looked at again before every text.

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
    static constexpr const char *kTableFileName = "mandarin-words.txt";
    static constexpr const char *kUserListFileName = "pronunciation.txt";

    MandarinReadings(QString tablePath, QString userListPath);
    ~MandarinReadings();
    MandarinReadings(const MandarinReadings &) = delete;
    MandarinReadings &operator=(const MandarinReadings &) = delete;

    // The files in the program folder.
    static MandarinReadings &shared();

    // Starts reading the table (and the user's list) on a thread of its own; later calls do nothing.
    void preload();
    // The readings as they now are: waits for the table the first time, reads the user's list
    // again when its file changed.
    std::shared_ptr<const MandarinReader> reader();

    // Why the table could not be read; empty when it was (or is not read yet).
    QString tableError() const;
    // Messages about bad lines of the user's list (see PronunciationFile::setReporter).
    void setProblemReporter(std::function<void(const QString &)> reporter);

private:
    struct Loaded {
        std::shared_ptr<const WordTable> table;
        QString error;
    };

    QString m_tablePath;
    PronunciationFile m_userList;
    mutable std::mutex m_mutex;
    std::shared_future<Loaded> m_table;
    std::shared_ptr<const MandarinReader> m_reader;
};

} // namespace velmora::readings
