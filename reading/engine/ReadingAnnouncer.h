#pragma once
// What a reading is doing, told in words as it changes: its start, each pass of a cycle and its
// end, natural or stopped. The window shows each text in its status bar, where screen readers
// speak it; a user who cannot see the highlight still knows whether the program reads.

#include <QObject>
#include <QString>

namespace velmora {

class ReadingService;

class ReadingAnnouncer final : public QObject {
    Q_OBJECT
public:
    // Listens to reading for its whole life (on the user-interface thread).
    explicit ReadingAnnouncer(ReadingService &reading, QObject *parent = nullptr);

    static QString startedText();
    static QString finishedText();
    static QString stoppedText();
    static QString cycleStartedText(int passes);
    static QString passStartedText(int pass, int passes);
    static QString passFinishedText(int pass, int seconds);
    static QString cycleFinishedText(int passes);

    // A stop command may have run (the window's reading commands are available again). Between two
    // passes of a cycle no reading is under way to end, so such a stop is told here; during a
    // reading its end tells it. Nothing is told when the cycle still goes on.
    void stopAsked();

Q_SIGNALS:
    void announced(const QString &text);

private:
    void started();
    void ended();

    ReadingService &m_reading;
    quint64 m_stopEpoch = 0; // the stop requests counted when the reading started
    bool m_inCycle = false;
    bool m_betweenPasses = false;
};

} // namespace velmora
