/*
 * Adds pause symbols to the table model from a small window, and holds the helper that centres the
 * tool windows on their screen. A click takes name and symbol through refuseNewSymbol(): a refusal
 * is shown as a warning or as information, otherwise the record goes to the model. The model is
 * borrowed by reference, so it must outlive the window.
 */
#include "dialogs/ui/TFaddbiaodian.h"

#include "core/FunctionUnit.h"
#include "dialogs/AddSymbolRule.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/DialogControls.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <limits>

namespace velmora {

using namespace dialogs;

// The "dialogs::" is needed: a using directive finds names but does not place a definition in that
// namespace.
void dialogs::centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Uses the present size, so callers fix the size first. On a free area of 1920 x 1040 at 0,0
    // the centre is 959,519, and a 260 x 170 window goes to 829,434.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

TFaddbiaodian::TFaddbiaodian(PauseTableModel &pauses, QWidget *parent)
    : QWidget(parent, kToolWindowFlags)
    , m_pauses(pauses)
{
    setObjectName(QStringLiteral("Faddbiaodian"));
    setWindowTitle(QStringLiteral("新增延时符号"));
    setAccessibleName(windowTitle());

    Edit1 = named(new QLineEdit(this), "Edit1", QStringLiteral("名称"));
    Edit2 = named(new QLineEdit(this), "Edit2", QStringLiteral("符号"));
    SpinEdit1 = named(new QSpinBox(this), "SpinEdit1", QStringLiteral("延时毫秒"));
    // Replaces QSpinBox's own range of 0 to 99, so that the delay reaches the record as typed.
    SpinEdit1->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    SpinEdit1->setValue(0);
    const QString add = QStringLiteral("新增");
    Button1 = named(new QPushButton(add, this), "Button1", add);
    connect(Button1, &QPushButton::clicked, this, &TFaddbiaodian::Button1Click);

    auto *grid = new QGridLayout(this);
    const QString captions[] = {QStringLiteral("名称"), QStringLiteral("符号"), QStringLiteral("延时毫秒")};
    QWidget *fields[] = {Edit1, Edit2, SpinEdit1};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(captions[i], this);
        label->setBuddy(fields[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    // Kept from the table's first design: values travel as bound parameters, so quotes are safe.
    grid->addWidget(blueLabel(QStringLiteral("注意：不能添加单引号，否则会出错。"), this), 3, 0, 1, 2);
    grid->addWidget(Button1, 4, 1, Qt::AlignRight);
    setFixedSize(sizeHint().expandedTo(QSize(260, 170)));
    centreOnScreen(this);
}

void TFaddbiaodian::Button1Click()
{
    // The symbols are fetched at each click, not once at opening. An empty result means no
    // objection.
    if (const auto refusal = refuseNewSymbol(Edit1->text(), Edit2->text(), m_pauses.symbols())) {
        if (refusal->warning)
            ShowWarning(refusal->text);
        else
            ShowInformation(refusal->text);
        return;
    }
    m_pauses.appendRecord({-1, Edit1->text(), Edit2->text(), SpinEdit1->value(), true});
}

} // namespace velmora
