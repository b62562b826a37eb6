/*
 * A small tool window with eight radio buttons, each captioned with the current time in one date
 * format; the checked one decides the format number kept in the shared holder. The constructor
 * builds the widgets, but the radio captions and the check mark are filled in from the clock and
 * the holder at each opening. Clicking a radio button and closing the window both write the
 * checked number back to the holder, so no confirming step is needed. The settings are written
 * only by the default button, and the label naming the default is read back from them.
 */
#include "documents/ui/Tfdateformat.h"

#include "core/AccessibleText.h"
#include "core/CommandGuard.h"
#include "core/Settings.h"

#include "core/Clock.h"
#include "core/FunctionUnit.h"
#include "documents/texttools/DateFormatHolder.h"
#include "core/DateTimeFormat.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {


void name(QWidget *widget, const QString &objectName, const QString &caption)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(withoutMnemonic(caption));
}

// Changes only the text colour in a copy of the label's palette, so the other colours stay as the
// style set them.
QLabel *blueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

QPushButton *button(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    // The painted caption keeps its "&", which gives the button its Alt shortcut; the text handed
    // on for the accessible name has it removed.
    name(b, objectName, QString(caption).remove(QLatin1Char('&')));
    return b;
}

// A plain top-level widget is exposed as a "filler" inside nothing; this one is a window of its
// own, named by its title, so that a screen reader says where the keyboard went.
QAccessibleInterface *dateWindowAccessible(const QString &className, QObject *object)
{
    // Qt offers the factory objects of other classes too, so the class name is compared before the
    // cast to QWidget.
    if (className == QLatin1String(Tfdateformat::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Null leaves the object to Qt's other accessibility factories.
    return nullptr;
}

} // namespace

// holder and clock are kept as references and must outlive the window. CustomizeWindowHint drops
// the default title bar buttons, so that only the title and the close button asked for here
// remain.
Tfdateformat::Tfdateformat(DateFormatHolder &holder, IniFile settings, InsertText insert, const Clock &clock,
                           Placement placement, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_holder(holder)
    , m_settings(std::move(settings))
    , m_insert(std::move(insert))
    , m_clock(clock)
    , m_placement(std::move(placement))
{
    // The factory is global to the process; the static's initialiser runs once, so a second window
    // does not install it again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(dateWindowAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setObjectName(QStringLiteral("Tfdateformat"));
    setWindowTitle(QStringLiteral("选择动态日期时间格式"));
    setAccessibleName(windowTitle());
    setFixedSize(286, 280);

    const QString hint = QStringLiteral("输入%Date%系统会读出当前时间");
    m_hint = blueLabel(hint, this);
    name(m_hint, QStringLiteral("Label1"), hint);
    // Stays empty until readdefault finds a valid stored number.
    m_default = blueLabel(QString(), this);
    name(m_default, QStringLiteral("Label2"), QString());

    const QString groupCaption = QStringLiteral("选择日期格式");
    m_group = new QGroupBox(groupCaption, this);
    name(m_group, QStringLiteral("GroupBox1"), groupCaption);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->setSpacing(2);
    for (int i = 0; i < int(m_radios.size()); ++i) {
        auto *radio = new QRadioButton(m_group);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // clicked, not toggled: the setChecked in FormShow emits no clicked, so opening the window
        // does not write to the holder.
        connect(radio, &QRadioButton::clicked, this, &Tfdateformat::sb_selectClick);
        groupLayout->addWidget(radio);
        m_radios[size_t(i)] = radio;
    }

    m_setDefault = button(QStringLiteral("SpeedButton2"), QStringLiteral("设为默认"), this);
    m_insertButton = button(QStringLiteral("BitBtn1"), QStringLiteral("&I.插       入"), this);
    m_exit = button(QStringLiteral("BitBtn2"), QStringLiteral("&E.退       出"), this);
    // Kept for its action, which the radio buttons run; never shown.
    m_select = button(QStringLiteral("sb_select"), QStringLiteral("&S.选       择"), this);
    m_select->hide();
    connect(m_setDefault, &QPushButton::clicked, this, &Tfdateformat::SpeedButton2Click);
    connect(m_insertButton, &QPushButton::clicked, this, &Tfdateformat::BitBtn1Click);
    // Leaving by this button goes through closeEvent, so the choice is taken over just as with the
    // title bar's close button.
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_select, &QPushButton::clicked, this, &Tfdateformat::sb_selectClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_setDefault);
    buttons->addWidget(m_insertButton);
    buttons->addWidget(m_exit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(m_hint);
    layout->addWidget(m_default);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttons);
}

void Tfdateformat::open()
{
    // Placed before it is shown, so that it does not appear at its old position first; without a
    // placement function it stays where it was. If the window is already visible, show() sends no
    // new show event, and the captions keep the time of the earlier opening.
    if (m_placement)
        move(m_placement());
    show();
    raise();
    activateWindow();
}

QPoint Tfdateformat::placeBelowToolBar(const QWidget *toolButton)
{
    // A screen whose top lies at 1080 gives y 1159; with no screen the top counts as 0.
    const QScreen *screen = toolButton->screen();
    const int top = screen ? screen->geometry().top() : 0;
    return QPoint(toolButton->x(), top + 79);
}

int Tfdateformat::checkedNumber() const
{
    // Radio buttons with the same parent exclude one another, so the first checked one is the only
    // one. Numbers start at 1: index 2 gives 3.
    for (size_t i = 0; i < m_radios.size(); ++i) {
        if (m_radios[i]->isChecked())
            return int(i) + 1;
    }
    return 0;
}

void Tfdateformat::showEvent(QShowEvent *event)
{
    // A window coming back from being minimised is not a new opening.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void Tfdateformat::closeEvent(QCloseEvent *event)
{
    // The checked button wins over a number that was put into the holder elsewhere while the
    // window was open.
    sb_selectClick();
    QWidget::closeEvent(event);
}

void Tfdateformat::FormShow()
{
    // Read once, so that all the captions show the same moment.
    const QDateTime now = m_clock.now();
    for (size_t i = 0; i < m_radios.size(); ++i) {
        const QString caption = formatDateTime(now, dateFormatString(int(i) + 1));
        m_radios[i]->setText(caption);
        m_radios[i]->setAccessibleName(withoutMnemonic(caption));
    }
    const int number = m_holder.dateFormat();
    // The check keeps number - 1 a valid index: 1 selects the first button, 8 the last.
    if (isDateFormatNumber(number))
        m_radios[size_t(number - 1)]->setChecked(true);
    readdefault();
}

void Tfdateformat::sb_selectClick()
{
    // With no button checked (the number was outside 1..8 when the window opened) there is no
    // choice to take over, so the number stays as it is.
    const int number = checkedNumber();
    if (number != 0)
        m_holder.setDateFormat(number);
}

void Tfdateformat::SpeedButton2Click()
{
    // The holder takes the choice first, so it applies to the running program even when storing it
    // fails.
    sb_selectClick();
    const int number = checkedNumber();
    if (number == 0)
        return; // nothing chosen: storing the old number again would not be the user's choice
    // On failure the label is left alone and goes on naming the default it showed before.
    if (!runCommand([&] { Settings(m_settings).setDatetimeType(number); }))
        return;
    readdefault();
}

void Tfdateformat::BitBtn1Click()
{
    // Inserts the placeholder itself, not a formatted date, and leaves the window open. An empty
    // callback makes the button do nothing.
    if (m_insert)
        m_insert(QStringLiteral("%Date%"));
}

void Tfdateformat::readdefault()
{
    // Read from the settings rather than passed in, so that the label shows what is really stored.
    // With an invalid number the label keeps its previous text.
    const int stored = Settings(m_settings).datetimeType();
    if (!isDateFormatNumber(stored))
        return;
    const QString caption = QStringLiteral("默认格式是：") + formatDateTime(m_clock.now(), dateFormatString(stored));
    m_default->setText(caption);
    m_default->setAccessibleName(caption);
}

} // namespace velmora
