#pragma once
// The timer "telltime": every 200 ms it shows the clock in status panel 1 and announces each marked
// table time that the clock has passed since the previous tick. The chime starts at once; the
// phrase follows 1.3 s later from a timer, so the window, a reading and the music go on meanwhile.

#include "core/Clock.h"
#include "timeservices/TellTimeMirror.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velmora {

struct AnnouncerServices {
    const Clock &clock;
    const TellTimeMirror &mirror;
    std::function<void(const QString &text)> showClock; // status panel 1
    std::function<void()> playChime;
    // Speaks the phrase in the voice list's current voice; throws on a failure of the speech
    // service, which the standard error box then shows.
    std::function<void(const QString &phrase)> say;
};

class HourlyAnnouncer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;
    static constexpr int kPhraseDelayMs = 1300;
    // A gap between two ticks this long or longer (a suspend, a clock set back or far forward)
    // announces nothing of what it skipped.
    static constexpr int kLateLimitMs = 5000;

    explicit HourlyAnnouncer(AnnouncerServices services, QObject *parent = nullptr);

    void start(); // from the window's creation to the end of the run
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick of the timer.
    void telltimeTimer();

    // Phrases whose chime has started and that are not spoken yet.
    int pendingPhrases() const { return m_pending; }

private:
    void telltime_say(const QString &tableTime);
    void wakeForNextTime(const QDateTime &now);

    AnnouncerServices m_s;
    QTimer m_timer;
    QTimer m_wake; // a precise extra tick at a table time that falls between two ticks
    QDateTime m_lastTick;
    int m_pending = 0;
};

} // namespace velmora
