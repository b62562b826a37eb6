#pragma once
// The recorder in the program: its window, made once the sound layer has started, opened by
// SB_outwav2; from it a reading from the top and the background music can be started.

#include "app/parts/AppPart.h"
#include "app/ui/views/RecorderView.h"

#include <memory>

namespace velmora {

class MusicPlayer;
class ReadingService;
class TFrecunit1;

class RecorderPart final : public AppPart {
public:
    RecorderPart(AppContext &context, const RecorderView &view, ReadingService &reading, MusicPlayer &music);
    ~RecorderPart() override;

    void addStartSteps(StartSteps &steps, AppContext &context) override;
    void shutdown() override;

    // SB_outwav2: the recorder window.
    void SB_outwav2Click();

    // nullptr until the sound layer has started (the window lists its inputs once).
    TFrecunit1 *recorderWindow() { return m_recorder.get(); }

private:
    ReadingService &m_reading;
    MusicPlayer &m_music;
    std::unique_ptr<TFrecunit1> m_recorder;
};

} // namespace velmora
