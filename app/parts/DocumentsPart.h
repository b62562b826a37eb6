#pragma once
// Documents in the program: the current file with New, Open, Save and Save as, the converter of
// word-processor documents, and the file history.

#include "app/parts/AppPart.h"
#include "app/ui/views/DocumentsView.h"

#include <memory>

namespace velmora {

class BackgroundWork;
class DocumentCommands;
class DocumentEditor;
class DocumentFiles;
class HistoryStore;
class WordConverter;

class DocumentsPart final : public AppPart {
public:
    // converter: the office documents' text, for Open.
    DocumentsPart(AppContext &context, const DocumentsView &view, WordConverter &converter);
    ~DocumentsPart() override;

    void readSettings(AppContext &context) override;
    void fillLists(AppContext &context) override;
    // The exit's "要保存吗" answered Yes: true only when the text was written, not when the save
    // dialog was cancelled or the write failed (the program then stays).
    bool saveForExit();
    // A file still loading or converting: its work ends (a converter is ended) and the open is dropped.
    void shutdown() override;

    DocumentFiles &files() { return *m_files; }
    DocumentCommands &commands() { return *m_commands; }
    HistoryStore &history() { return *m_history; }

private:
    void wireHistoryList(AppContext &context);

    DocumentsView m_view;

    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<DocumentEditor> m_text;
    std::unique_ptr<DocumentFiles> m_files;
    std::unique_ptr<BackgroundWork> m_work;
    std::unique_ptr<DocumentCommands> m_commands;
};

} // namespace velmora
