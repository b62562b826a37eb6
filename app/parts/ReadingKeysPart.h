#pragma once
// The reading from the keyboard and for the ear: the reading menu's items and keys on the reading
// commands, Escape in the editor as Stop while something is read, and the reading's start, passes
// and end told in the status bar, where screen readers speak them.

#include "app/parts/AppPart.h"
#include "app/ui/views/ReadingMenuView.h"

#include <memory>

class QObject;

namespace velmora {

class EditorAdapter;

class ReadingAnnouncer;
class ReadingService;

class ReadingKeysPart final : public AppPart {
public:
    ReadingKeysPart(const ReadingMenuView &view, ReadingService &reading, EditorAdapter &editor);
    ~ReadingKeysPart() override;

    ReadingAnnouncer &announcer() { return *m_announcer; }

private:
    ReadingMenuView m_view;
    std::unique_ptr<ReadingAnnouncer> m_announcer;
    std::unique_ptr<QObject> m_keys; // the editor's Escape and the items' states
};

} // namespace velmora
