#include "reading/ui/TFinsertrate.h"

#include "core/AccessibleText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace velmora {

TFinsertrate::TFinsertrate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFinsertrate"));
    setWindowTitle(QStringLiteral("插入语速"));

    const QString caption = QStringLiteral("选择语速");
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_caption->setAccessibleName(withoutMnemonic(caption));

    const QString hint = QStringLiteral("拖动改变语速");
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("TrackBar2"));
    m_slider->setRange(-10, 15);
    m_slider->setValue(0);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setToolTip(hint);
    m_slider->setAccessibleName(hint);
    m_slider->setMinimumWidth(220);

    m_value = new QLabel(QStringLiteral("0"), this);
    m_value->setObjectName(QStringLiteral("Label2"));
    m_value->setAccessibleName(m_value->text());

    const QString ok = QStringLiteral("确定");
    m_ok = new QPushButton(ok, this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setAccessibleName(withoutMnemonic(ok));
    m_ok->setDefault(true);

    connect(m_slider, &QSlider::valueChanged, this, &TFinsertrate::TrackBar2Change);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

bool TFinsertrate::run()
{
    if (!m_placed) {
        // Measured on first use rather than when made with the main window: the fonts and the
        // style of a window not yet shown cost the program's start.
        m_value->setMinimumWidth(m_value->fontMetrics().horizontalAdvance(QStringLiteral("-10")) + 4);
        setFixedSize(sizeHint());
        // Placed once by hand, so that Qt does not centre it over the main window on every use and
        // wherever the user moves it is where it comes back.
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(screen->geometry().center() - rect().center());
        m_placed = true;
    }
    return exec() == QDialog::Accepted;
}

int TFinsertrate::rate() const
{
    return m_slider->value();
}

void TFinsertrate::TrackBar2Change(int value)
{
    m_value->setText(QString::number(value));
    m_value->setAccessibleName(m_value->text());
}

} // namespace velmora
