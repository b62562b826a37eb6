#pragma once
// The time services in the program: the status-bar clock with the hourly announcement, the
// scheduled task with its dialog and warning window, and the program's end with nobody asked (a
// shutdown task's power-off, the end of the desktop session).

#include "app/parts/AppPart.h"
#include "app/ui/views/TimeView.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmora {

class AudioChime;
class Clock;
class HourlyAnnouncer;
class PowerControl;
class ReadingService;
class RecoveryFile;
class SpeechInterlude;
class ScheduledTask;
class TellTimeMirror;
class TellTimeStore;
class SessionEnd;
class Tf_sch;
class Tf_shutprompt;
class UnattendedExit;

class TimeServicesPart final : public AppPart {
public:
    // reading: the chosen voice of the announcements, the stop of the scheduled task;
    // interlude: the announcements spoken between two chunks of a reading; power: the
    // scheduled task's power-off.
    TimeServicesPart(AppContext &context, const TimeView &view, ReadingService &reading, SpeechInterlude &interlude,
                     PowerControl &power, SessionEnd &sessionEnd);
    ~TimeServicesPart() override;

    void startServices(AppContext &context) override;
    void shown(AppContext &context) override;
    void shutdown() override;

    // The announcement table the hourly timer reads; the settings dialog refills it on saving.
    TellTimeMirror &tellTimeMirror() { return *m_mirror; }
    // Fills it from the table again; false (after the standard error box) when it could not be read.
    bool refillTellTimeMirror();

    HourlyAnnouncer &announcer() { return *m_announcer; }
    ScheduledTask &task() { return *m_task; }
    // The task window, made on its first opening.
    Tf_sch &taskDialog();
    Tf_shutprompt *warningWindow() { return m_prompt.get(); } // nullptr until first needed
    UnattendedExit &unattendedExit() { return *m_unattended; }

    // The desktop session ends: the program ends as after its exit, asking nothing and powering
    // nothing off.
    void endSession();

private:
    AppContext &m_context;
    std::unique_ptr<TellTimeStore> m_store;
    std::unique_ptr<TellTimeMirror> m_mirror;
    std::unique_ptr<AudioChime> m_chime;
    std::unique_ptr<HourlyAnnouncer> m_announcer;
    std::unique_ptr<RecoveryFile> m_recovery;
    std::unique_ptr<UnattendedExit> m_unattended;
    std::unique_ptr<ScheduledTask> m_task;
    std::unique_ptr<Tf_sch> m_dialog;
    std::unique_ptr<Tf_shutprompt> m_prompt;
    SessionEnd &m_sessionEnd;
    // A phrase due while a sound file is exported waits for the export's end, so that it is
    // neither written into the file nor spoken in the export's voice.
    QString m_pendingPhrase;
};

} // namespace velmora
