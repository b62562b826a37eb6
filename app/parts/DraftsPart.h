#pragma once
// The draft library in the program: the grid under the editor with its commands (open a draft,
// edit the list, show or hide the grid) and the draft dialog.

#include "app/parts/AppPart.h"
#include "app/ui/views/DraftsView.h"

#include <memory>

namespace velmora {

class DocumentCommands;
class DraftStore;
class TFadddraft;
class TFinsertrate;

class DraftsPart final : public AppPart {
public:
    // documents: a draft opened replaces the text as they do; rateWindow: the body editor's rate tags.
    DraftsPart(AppContext &context, const DraftsView &view, DocumentCommands &documents, TFinsertrate &rateWindow);
    ~DraftsPart() override;

    void applySettings(AppContext &context) override;
    void fillLists(AppContext &context) override;

    // The list editor, made on first need.
    TFadddraft &dialog();
    DraftStore &store() { return *m_store; }

    void FillDraftGrid();
    void N42Click(); // "修改列表"
    void N43Click(); // "打开播放内容", a double click, Enter or Space in the grid
    void chk_showgridClick();

private:
    AppContext &m_context;
    DraftsView m_view;
    DocumentCommands &m_documents;
    TFinsertrate &m_rateWindow;
    std::unique_ptr<DraftStore> m_store;
    std::unique_ptr<TFadddraft> m_dialog;
};

} // namespace velmora
