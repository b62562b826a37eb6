#pragma once
// The editor menu's markup insertions: delay symbols, role tags and rate tags with their window.

#include "app/parts/AppPart.h"
#include "app/ui/views/EditorToolsView.h"

#include <memory>

namespace velmora {

class MarkupInsertCommands;
class TFinsertrate;

class MarkupInsertPart final : public AppPart {
public:
    MarkupInsertPart(AppContext &context, const EditorToolsView &view);
    ~MarkupInsertPart() override;

    // The one rate window; the draft dialog's body editor inserts through it too.
    TFinsertrate &rateWindow() { return *m_rateWindow; }

private:
    std::unique_ptr<TFinsertrate> m_rateWindow;
    std::unique_ptr<MarkupInsertCommands> m_inserts;
};

} // namespace velmora
