// The program's controls as a user meets them: every command control of every window is found by
// screen readers and scripted checks under its caption or hint, with the mnemonic '&' left out, and
// the narrow side panel shows every caption whole.

#include "app/parts/SettingsDialogPart.h"
#include "app/parts/TimeServicesPart.h"
#include "dialogs/ui/TFdelaytime.h"
#include "app/AppController.h"
#include "app/desktop/QtMessageBoxes.h"
#include "core/ToolkitTranslation.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/window/Tf_vocarn.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

bool isCommandControl(const QWidget *w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QScrollBar *>(w) ||
        qobject_cast<const QHeaderView *>(w) || w->inherits("QTableCornerButton"))
        return false;
    // The parts of a spin box or a combo box speak through their owner.
    const QWidget *parent = w->parentWidget();
    if (parent && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)))
        return false;
    // Controls that only code uses, never shown to anyone.
    if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

QString where(const QWidget *w)
{
    return w->window()->windowTitle() + QStringLiteral(" / ") + QString::fromLatin1(w->metaObject()->className()) +
           QStringLiteral(" ") + w->objectName();
}

} // namespace

class ProgramControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        platform.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
        platform.makeVoice = [](AudioLibrary &) { return std::make_unique<test::FakeSpeechVoice>(); };
        app = std::make_unique<AppController>(platform);
        ASSERT_TRUE(app->start());
        app->window().show();
    }
    void TearDown() override { app.reset(); }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    std::unique_ptr<AppController> app;
};

// Names a screen reader can speak to a Chinese user: not empty, and not English ("Close", "No",
// "ID", "Information"): a name with Latin letters has Chinese characters too. A date or a time
// ("2027-01-03", "7:42") is a name as it stands.
bool isChineseName(const QString &name)
{
    const auto has = [&name](auto test) { return std::any_of(name.begin(), name.end(), test); };
    if (name.trimmed().isEmpty())
        return false;
    const bool chinese = has([](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    const bool latin = has([](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
    return chinese || !latin;
}

// Checks the controls among widgets; returns how many were checked.
int checkNames(const QList<QWidget *> &widgets)
{
    int checked = 0;
    for (QWidget *w : widgets) {
        if (!isCommandControl(w))
            continue;
        ++checked;
        // As the accessibility bus hands it to a screen reader; a combo box there is named by its
        // value and tied to its name by a relation.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QString name = iface && !qobject_cast<const QComboBox *>(w) ? iface->text(QAccessible::Name)
                                                                           : w->accessibleName();
        EXPECT_TRUE(isChineseName(name)) << where(w).toStdString() << ": \"" << name.toStdString() << "\"";
        EXPECT_FALSE(name.contains(QLatin1Char('&'))) << where(w).toStdString() << ": " << name.toStdString();
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        const QString caption = button ? QString(button->text()).remove(QLatin1Char('&')).trimmed() : QString();
        if (!caption.isEmpty()) {
            EXPECT_EQ(name.trimmed().toStdString(), caption.toStdString()) << where(w).toStdString();
        } else if (!w->toolTip().isEmpty()) {
            EXPECT_EQ(name.toStdString(), w->toolTip().toStdString()) << where(w).toStdString();
        }
    }
    return checked;
}

// The controls of the modal window that open() opens, checked while it is open; then it is closed.
int checkModalWindow(const std::function<void()> &open)
{
    int checked = -1;
    QTimer::singleShot(0, [&checked] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        checked = checkNames(modal->findChildren<QWidget *>());
        modal->hide(); // without the questions a close may ask
    });
    open();
    return checked;
}

TEST_F(ProgramControls, EveryCommandControlOfEveryWindowIsNamedByItsCaptionOrHint)
{
    // The date window gives its choices their captions when it opens; the recorder and the task
    // window are made when first opened (the task window is modal: made here without opening);
    // the settings dialog, its add-symbol window and the voice guide when first shown.
    const test::WindowControls c(app->window());
    c.SB_time->click();
    c.SB_outwav2->click();
    app->timeServices().taskDialog();
    c.sb_delay->click();
    app->settingsDialog().dialog().N1Click();
    c.N44->trigger();

    const int checked = checkNames(QApplication::allWidgets());
    // The main window's tool bar alone has seventeen; a filter that lets nothing through proves nothing.
    EXPECT_GT(checked, 100);

    // The modal windows: the about box, the draft list's editor and the program's message boxes.
    EXPECT_GT(checkModalWindow([&] { c.N32->trigger(); }), 0) << "关于";
    QAction *draftList = app->window().findChild<QAction *>(QStringLiteral("N42"));
    EXPECT_GT(checkModalWindow([&] { draftList->trigger(); }), 5) << "修改列表";
    // The boxes' buttons in Chinese, as the program's start makes them.
    QTranslator *chinese = installToolkitTranslation();
    ASSERT_NE(chinese, nullptr);
    QtMessageBoxes boxes;
    EXPECT_GE(checkModalWindow([&] { boxes.askYesNo(QStringLiteral("文章已被修改，要保存吗？")); }), 2) << "ask";
    EXPECT_GE(checkModalWindow([&] { boxes.askYesNoCancel(QStringLiteral("文章已被修改，要保存吗？")); }), 3)
        << "ask3";
    EXPECT_GE(checkModalWindow([&] { boxes.information(QStringLiteral("保存成功!")); }), 1) << "information";
    QCoreApplication::removeTranslator(chinese);
    delete chinese;
}

TEST_F(ProgramControls, TheSidePanelShowsEveryCaptionWhole)
{
    const test::WindowControls c(app->window());
    c.Image1->click(); // the find strip open: its fields and options are the widest rows
    QWidget *panel = c.Panel2;
    test::waitUntil([&] { return c.Panel7->isVisible() && c.Panel7->height() == 129; }, 2000);

    int checked = 0;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        int needed = 0; // the width below which the caption is cut
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            needed = label->sizeHint().width();
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            text = box->text();
            needed = box->sizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            needed = button->fontMetrics().horizontalAdvance(text);
        }
        if (text.trimmed().isEmpty())
            continue;
        ++checked;
        EXPECT_GE(w->width(), needed) << text.toStdString();
        const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
        EXPECT_LE(inPanel.right(), panel->contentsRect().right()) << text.toStdString();
    }
    EXPECT_GT(checked, 20);

    // The voice list drops down as wide as the longest Chinese voice name needs, beside its bar.
    const QFontMetrics metrics = c.flatComboBox1->fontMetrics();
    for (const QString &name : {QStringLiteral("普通话（英文按英语读）"), QStringLiteral("比什努普里亚曼尼普尔语")})
        EXPECT_GE(c.flatComboBox1->view()->minimumWidth(), metrics.horizontalAdvance(name) + 16) << name.toStdString();
}
