// The toolkit's own texts in the assembled program: its Chinese translation chosen from the
// locale (simplified Chinese for any locale that is not Chinese), the buttons of a question box,
// the open dialog and the editors' context menu. CTest runs it under LANG=C.UTF-8 and
// LANG=zh_CN.UTF-8.

#include "app/AppController.h"
#include "app/DesktopPlatform.h"
#include "app/window/Tf_vocarn.h"
#include "core/ToolkitTranslation.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/app/WindowControls.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeGlobalHotKeys.h"
#include "tests/doubles/FakePowerControl.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include "core/FunctionUnit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velmora;

namespace {

// Runs the assembled program with its real message boxes and file dialogs and checks that the
// toolkit's own texts come out in Chinese. The fixture installs the translation before it builds
// the controller, and passes in fakes for sound, speech, power and hot keys. A dialog blocks the
// command that opens it, so a test first arms whenModal and then issues the command. The callback
// notes what the open dialog shows and closes it; the command then returns and the test checks the
// notes. The locale mapping and the context menus are checked without a dialog.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        for (const QAbstractButton *b : box->buttons())
            texts.append(b->text());
    }
    return texts;
}

// Lists the top level of a menu only: separators are left out and submenus are not entered.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *a : menu.actions()) {
        if (!a->isSeparator())
            texts.append(a->text());
    }
    return texts;
}

// Looks for a part of a text, not the whole, because button and menu texts can carry a mnemonic or
// shortcut: "复制" is found in "复制(&C)". The wanted text is read as UTF-8.
bool containsText(const QStringList &texts, const char *wanted)
{
    for (const QString &t : texts) {
        if (t.contains(QString::fromUtf8(wanted)))
            return true;
    }
    return false;
}

// Waits for the next modal window of type T, hands it to look and closes it with close.
template <typename T>
void whenModal(std::function<void(T *)> look)
{
    // On the heap because it must outlive this call: whenModal returns at once, before the dialog
    // exists.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, look] {
        // With no modal window open, or one of another type, the cast gives null and the next tick
        // tries again.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before look runs, since a click or key sent from there can process events
            // and a further tick would call look again. The timer is deleted later, not here,
            // because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            look(dialog);
        }
    });
    timer->start();
}

} // namespace

TEST(ToolkitTranslation, TraditionalLocalesGetTraditionalAndEveryOtherSimplifiedChinese)
{
    // The script counts as well as the territory: zh_SG expects simplified Chinese, while
    // zh_Hant_SG expects traditional.
    const struct {
        const char *locale;
        const char *file;
    } cases[] = {
        {"zh_CN", "qtbase_zh_CN"}, {"zh_SG", "qtbase_zh_CN"}, {"zh_TW", "qtbase_zh_TW"},
        {"zh_HK", "qtbase_zh_TW"}, {"zh_MO", "qtbase_zh_TW"}, {"zh_Hant_SG", "qtbase_zh_TW"},
        {"en_US", "qtbase_zh_CN"}, {"C", "qtbase_zh_CN"},        {"de_DE", "qtbase_zh_CN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(toolkitTranslationName(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.file));
    }
}

// Builds a fresh program for each test on its own copy of the database. The desktop is declared
// before the controller, so it is destroyed after it.
class ChineseToolkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp with translator and app still null; GoogleTest runs TearDown
        // all the same.
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        // As the program's entry point does it, for the locale this run was started with.
        translator = installToolkitTranslation();
        ASSERT_NE(translator, nullptr) << "no " << toolkitTranslationName(QLocale::system()).toStdString()
                                       << ".qm in " << toolkitTranslationsFolder().toStdString()
                                       << " (Debian: qt6-translations-l10n)";
        // The real message boxes and file dialogs; sound, speech, power and keys are fakes.
        AppPlatform parts = desktop.services();
        // The replacements must be in place before the controller is built from parts.
        parts.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
        parts.makeVoice = [](AudioLibrary &) { return std::make_unique<test::FakeSpeechVoice>(); };
        parts.makePowerControl = [] { return std::make_unique<test::FakePowerControl>(); };
        parts.makeHotKeys = [] { return std::make_unique<test::FakeGlobalHotKeys>(); };
        // Counts the requests to quit instead of ending the test process, so a test can check that
        // none came.
        parts.quit = [this] { ++quits; };
        app = std::make_unique<AppController>(parts);
        ASSERT_TRUE(app->start());
    }

    void TearDown() override
    {
        // The program goes first, while the translator is still installed. The null check below
        // covers a SetUp that was skipped or failed before the translation was loaded.
        app.reset();
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    test::ProgramFolder folder;
    // Owned by the fixture and deleted in TearDown.
    QTranslator *translator = nullptr;
    DesktopPlatform desktop;
    std::unique_ptr<AppController> app;
    int quits = 0;
};

TEST_F(ChineseToolkit, AQuestionBoxAnswersWithChineseButtons)
{
    const test::WindowControls c(app->window());
    // Inserted, not set: setPlainText would leave the document unmodified, and there would be no
    // question to answer.
    c.Memo1->insertPlainText(QStringLiteral("改过的文字"));
    QStringList buttons;
    QString title;
    // Capturing locals by reference works because the click below returns only after the box has
    // closed.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        buttons = buttonTexts(box);
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    c.SB_new->click(); // asks whether to save the modified text
    EXPECT_EQ(title, QStringLiteral("确认"));
    EXPECT_EQ(buttons.size(), 3) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(containsText(buttons, "是")) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(containsText(buttons, "否")) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(containsText(buttons, "取消")) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.Memo1->toPlainText().isEmpty()); // "No" was the answer: the text is dropped
}

TEST_F(ChineseToolkit, EscapeAtASaveQuestionKeepsTheTextAndTheProgram)
{
    const test::WindowControls c(app->window());
    quits = 0;
    // The three commands run in turn on one program, so the loop puts the text and its modified
    // mark back before each.
    const struct {
        const char *what;
        std::function<void()> command;
    } questions[] = {
        {"新建", [&] { c.SB_new->click(); }},
        {"打开", [&] { c.SB_open->click(); }},
        {"退出", [&] { c.C1->trigger(); }},
    };
    for (const auto &q : questions) {
        c.Memo1->setPlainText(QStringLiteral("改过的文字"));
        // Needed after setPlainText, which clears the modified mark.
        c.Memo1->document()->setModified(true);
        // Without this flag, a command that did nothing at all would pass the remaining checks.
        bool asked = false;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked = true;
            // In a box with a Cancel button, Escape counts as Cancel.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        q.command();
        EXPECT_TRUE(asked) << q.what;
        EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("改过的文字")) << q.what;
        EXPECT_TRUE(c.Memo1->document()->isModified()) << q.what;
        EXPECT_EQ(quits, 0) << q.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << q.what << ": no dialog followed";
    }
}

TEST_F(ChineseToolkit, TheDraftLibrarysQuitQuestionDefaultsToTheAnswerThatKeepsTheWork)
{
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList buttons;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        buttons = buttonTexts(box);
        // If the box names no default, defaultButton stays NoButton and the check below fails.
        if (box->defaultButton())
            defaultButton = box->standardButton(box->defaultButton());
        // With only Yes and No to choose from, Escape counts as No, hence the false answer
        // expected below.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskYesNoDefaultNo(QStringLiteral("文稿已修改，没有保存，要退出吗")));
    EXPECT_EQ(defaultButton, QMessageBox::No);
    EXPECT_EQ(buttons.size(), 2) << buttons.join(QLatin1Char('|')).toStdString();
}

TEST_F(ChineseToolkit, TheOpenDialogSpeaksChinese)
{
    const test::WindowControls c(app->window());
    QStringList buttons;
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        buttons = buttonTexts(dialog);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    c.SB_open->click();
    const QString all = buttons.join(QLatin1Char('|'));
    EXPECT_TRUE(containsText(buttons, "打开")) << all.toStdString();
    EXPECT_TRUE(containsText(buttons, "取消")) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Open")) || all.contains(QStringLiteral("Cancel"))) << all.toStdString();
    // value() gives an empty string for an index out of range, so an empty filter list fails the
    // check instead of stopping the run.
    EXPECT_EQ(filters.value(filters.size() - 1), QStringLiteral("所有文件(*)"));
}

TEST_F(ChineseToolkit, TheExportsSaveStepOffersTheSubtitlesBox)
{
    const test::WindowControls c(app->window());
    c.Memo1->setPlainText(QStringLiteral("你好。"));
    QStringList buttons;
    QString boxName;
    // Starts as true so that a missing box fails the check too.
    bool boxShownChecked = true;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        buttons = buttonTexts(dialog);
        if (const auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("saveOption"))) {
            boxName = box->accessibleName();
            // False only for a box that is both visible and unchecked, the one state the test
            // accepts.
            boxShownChecked = box->isChecked() || !box->isVisible();
        }
        dialog->reject();
    });
    c.SB_outwav->click();
    EXPECT_TRUE(boxName.contains(QStringLiteral("字幕"))) << boxName.toStdString();
    EXPECT_FALSE(boxShownChecked) << "shown, and off by default";
    EXPECT_TRUE(containsText(buttons, "保存")) << buttons.join(QLatin1Char('|')).toStdString();
}

TEST_F(ChineseToolkit, TheEditorsContextMenuIsChinese)
{
    const test::WindowControls c(app->window());
    c.Memo1->setPlainText(QStringLiteral("一段文字"));
    c.Memo1->selectAll();
    // The menu the toolkit gives every text field: the main editor's, and a line of the find strip.
    const std::unique_ptr<QMenu> memo(c.Memo1->createStandardContextMenu());
    // Takes whichever line edit the search finds first in the window; its menu comes from the
    // toolkit, so any will do.
    QLineEdit *line = app->window().findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("查找"));
    line->selectAll();
    // The caller owns a menu made this way. Both are freed when the test body ends, before
    // TearDown destroys the window.
    const std::unique_ptr<QMenu> field(line->createStandardContextMenu());
    for (const QMenu *menu : {memo.get(), field.get()}) {
        const QStringList texts = actionTexts(*menu);
        SCOPED_TRACE(texts.join(QLatin1Char('|')).toStdString());
        for (const char *wanted : {"剪切", "复制", "粘贴", "全选"})
            EXPECT_TRUE(containsText(texts, wanted)) << wanted;
        EXPECT_FALSE(containsText(texts, "Copy"));
    }
}
