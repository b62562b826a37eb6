#pragma once
// The draft dialog "文稿列表编辑": the table of drafts with titles and order numbers edited in
// place, the title field with add, save, import and close, the body editor with its menu of edit
// commands and markup insertions, and a find-and-replace strip on the body. Created once and shown
// modally as often as wanted.
//
// The drafts-changed flag tells the main window whether to refill its grid and the dialog whether
// to ask before closing; it follows the events in the order they happen (see each handler).
// Moving to another draft while the body holds typing that was not saved asks first whether to
// save it, drop it or stay.

#include "core/IniFile.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace velmora {

class DraftStore;
class FileDialogs;
class FindStrip;
class MarkupInsertCommands;
class SpeechMarkup;
class TFinsertrate;

struct DraftDialogServices {
    DraftStore &store;
    FileDialogs &dialogs;
    SpeechMarkup &markup;
    TFinsertrate &rateWindow;
    IniFile settingsFile;
};

class TFadddraft final : public QDialog {
    Q_OBJECT
public:
    explicit TFadddraft(DraftDialogServices services, QWidget *parent = nullptr);
    ~TFadddraft() override;

    bool draftsChanged() const { return m_draftsChanged; }
    void setDraftsChanged(bool changed) { m_draftsChanged = changed; }
    // Typing in the body that no save has stored yet.
    bool bodyHasUnsavedTyping() const { return m_unsaved; }

    void BitBtn1Click();   // add
    void btn_saveClick();  // save the body
    void btn_open1Click(); // import a text file into the body
    void N1Click();        // delete the current draft
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBodyMenu();
    bool hasDrafts() const;
    int currentId() const;
    QString currentBody() const;
    void selectDraft(int id);
    void loadBody(const QString &text);
    void refresh(int keepId);
    void DBGridEh2CellClick();
    void DBGridEh2KeyUp();
    void Memo1Change();
    // Before the body is replaced by another draft's: false when the user chose to stay.
    bool mayLeaveBody();
    bool FormCloseQuery();

    DraftDialogServices m_services;
    QSqlTableModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_title;
    QPushButton *m_add, *m_save, *m_import, *m_close;
    QPlainTextEdit *m_body;
    FindStrip *m_find;
    QMenu *m_gridMenu;
    QMenu *m_bodyMenu;
    QList<QAction *> m_roleItems;
    std::unique_ptr<MarkupInsertCommands> m_inserts;
    bool m_draftsChanged = false;
    bool m_unsaved = false;
    bool m_loading = false;
    int m_loadedId = -1;
    int m_keepId = -1;   // the draft to be current again after the table was read anew
    int m_forcedId = -1; // refresh()'s choice of it
};

} // namespace velmora
