#pragma once
// Sound-file export in the program: the text or the selection to WAV and MP3 in the chosen voice,
// with its progress dialog; a reading in progress ends first, and no reading starts until the
// export has ended.

#include "app/parts/AppPart.h"
#include "app/ui/views/ExportView.h"

#include <QString>

#include <memory>

class QProgressDialog;

namespace velmora {

class DocumentFiles;
struct ExportChoices;
struct ExportRequest;
class ReadingService;
class SoundExport;

class ExportPart final : public AppPart {
public:
    // documents: the save dialog starts beside the current document.
    ExportPart(AppContext &context, const ExportView &view, ReadingService &reading, DocumentFiles &documents);
    ~ExportPart() override;

    void applySettings(AppContext &context) override;
    void shutdown() override;

    // The WAV format of the files (an index of the format list); the settings dialog sets it.
    void setFormatIndex(int index);

    // SB_outwav (and WAV1): the whole text, prepared for the Cantonese voice.
    void SB_outwavClick();
    // N14: the selection as it is.
    void N14Click();

    SoundExport &exporter() { return *m_export; }
    QProgressDialog *progressDialog() { return m_progress; }

private:
    void outsoundfile(const QString &text, bool cantonese);
    bool askFile(ExportChoices *choices);
    bool askReplacements(ExportRequest *request, const QString &chosen);
    void startExport(const ExportRequest &request);
    void exportFinished(int outcome, const QString &file, const QString &error);

    AppContext &m_context;
    ExportView m_view;
    ReadingService &m_reading;
    DocumentFiles &m_documents;
    std::unique_ptr<SoundExport> m_export;
    QProgressDialog *m_progress = nullptr; // owned by the window
    bool m_stoppedByStop = false;          // the running export was ended by Stop
};

} // namespace velmora
