#pragma once
// The editor's own tools: font, colour, alignment, clipboard and selection commands, and the date
// window with its insertion.

#include "app/parts/AppPart.h"
#include "app/ui/views/EditorToolsView.h"

#include <memory>

namespace velmora {

class DateFormatHolder;
class EditorTools;
class Tfdateformat;

class EditorToolsPart final : public AppPart {
public:
    EditorToolsPart(AppContext &context, const EditorToolsView &view);
    ~EditorToolsPart() override;

    Tfdateformat &dateWindow() { return *m_dateWindow; }

private:
    std::unique_ptr<EditorTools> m_tools;
    std::unique_ptr<DateFormatHolder> m_dateFormat;
    std::unique_ptr<Tfdateformat> m_dateWindow;
};

} // namespace velmora
