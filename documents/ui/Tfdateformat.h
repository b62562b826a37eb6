#pragma once
// The date window: chooses how "%Date%" is read and inserts the placeholder into the editor. It is
// created once, shown without blocking the main window and hidden again on close.

#include "core/IniFile.h"

#include <QWidget>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velmora {

class Clock;
class DateFormatHolder;

class Tfdateformat final : public QWidget {
    Q_OBJECT
public:
    using InsertText = std::function<void(const QString &)>;
    using Placement = std::function<QPoint()>;

    // holder: the program's date format number. settings: "setinfo.ini". insert: puts a text into
    // the main editor at its selection. placement: where open() puts the window's top-left.
    Tfdateformat(DateFormatHolder &holder, IniFile settings, InsertText insert, const Clock &clock,
                 Placement placement, QWidget *parent = nullptr);

    // The tool button's command: places the window and shows it, without blocking.
    void open();

    // The usual placement: the left edge at the tool button's x inside its tool bar, taken as a
    // screen coordinate, and the top 79 pixels below the top of the button's screen.
    static QPoint placeBelowToolBar(const QWidget *toolButton);

    // The number of the checked radio button, 0 when none is checked.
    int checkedNumber() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void sb_selectClick();
    void SpeedButton2Click();
    void BitBtn1Click();
    void readdefault();

    DateFormatHolder &m_holder;
    IniFile m_settings;
    InsertText m_insert;
    const Clock &m_clock;
    Placement m_placement;

    QLabel *m_hint;
    QLabel *m_default;
    QGroupBox *m_group;
    std::array<QRadioButton *, 8> m_radios{};
    QPushButton *m_setDefault;
    QPushButton *m_insertButton;
    QPushButton *m_exit;
    QPushButton *m_select;
};

} // namespace velmora
