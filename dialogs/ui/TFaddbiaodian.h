#pragma once
// "新增延时符号": adds one pause symbol to the table and the grid. The window stays open and keeps
// its edits, so that several alike symbols are added quickly.

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velmora {

class PauseTableModel;

class TFaddbiaodian final : public QWidget {
    Q_OBJECT
public:
    explicit TFaddbiaodian(PauseTableModel &pauses, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 名称
    QLineEdit *Edit2 = nullptr; // 符号
    QSpinBox *SpinEdit1 = nullptr;
    QPushButton *Button1 = nullptr;

public Q_SLOTS:
    void Button1Click();

private:
    PauseTableModel &m_pauses;
};

} // namespace velmora
