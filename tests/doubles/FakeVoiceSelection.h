#pragma once
// The shown and the raw voice list of the main window, as plain lists.

#include "reading/engine/VoiceSelection.h"

#include <QList>
#include <QStringList>

#include <atomic>

class QThread;

namespace velmora::test {

class FakeVoiceSelection final : public VoiceSelection {
public:
    // By default the three voices of FakeSpeechVoice, with friendly labels in the shown list.
    FakeVoiceSelection();
    FakeVoiceSelection(QStringList shown, QStringList raw, int selected = 0);

    int shownIndex() const override;
    QString shownText() const override;
    int rawCount() const override;
    QString rawEntry(int index) const override;
    int rawIndex() const override;
    void selectRaw(int index) override;

    QStringList shown;
    QStringList raw;
    int shownSelected = 0; // -1: nothing chosen
    int rawSelected = 0;
    QList<int> rawSelections; // every selectRaw
    int offThreadCalls() const { return m_offThread.load(); }

private:
    void touch() const;
    QThread *m_owner;
    mutable std::atomic<int> m_offThread{0};
};

} // namespace velmora::test
