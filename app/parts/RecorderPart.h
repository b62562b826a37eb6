#pragma once
// The recorder in the program: its window, made when SB_outwav2 first opens it with the sound
// layer started; from it a reading from the top and the background music can be started.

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

    void shutdown() override;

    // SB_outwav2: the recorder window.
    void SB_outwav2Click();

    // nullptr until the window is first opened (it lists the inputs once, then).
    TFrecunit1 *recorderWindow() { return m_recorder.get(); }

private:
    AppContext &m_context;
    ReadingService &m_reading;
    MusicPlayer &m_music;
    std::unique_ptr<TFrecunit1> m_recorder;
};

} // namespace velmora
