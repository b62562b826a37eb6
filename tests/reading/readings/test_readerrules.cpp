// The default rule between the word table and the polyphone model, at its edges: how sure the
// model must be and how long the sentence it judges must be before it overrules a table word.
#include "ReadingsFixture.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::readings;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(ReaderRules, TheDefaultOverrulesAWordOnlyByAClearMarginInALongSentence)
{
    const ReaderRules defaults;
    EXPECT_EQ(defaults.disagreement, Disagreement::ModelWhenSure);
    EXPECT_EQ(defaults.margin, 6.0f);
    EXPECT_EQ(defaults.minCharacters, 25);

    const auto reader = [](ReaderRules rules) { return test::deliveredReader({}, rules); };
    const auto table = reader({Disagreement::TableWins});
    const auto model = reader({Disagreement::ModelWins});
    const struct {
        const char16_t *text;
        const char16_t *given; // by the default rule
        const char *why;
    } cases[] = {
        // 相机 (xiang4): the model says xiang1 with a lead a little under 6 logits, in 29 characters.
        {u"他们伪装成机场清洁工，用隐藏在拖把中的相机照遍所有的建筑。",
         u"他们伪装成机场清洁工，用隐藏在拖把中的xiang4 ji1照遍所有的建筑。", "not sure enough: the word reads"},
        // 粘接 (zhan1, as the engine reads it): the model says nian2 by more than 8 logits.
        {u"一般情况，这些聚合物都被用纯树脂粘接起来，呈丝状。", u"yi4般情况，这些聚合物都被用纯树脂nian2接qi5 lai5，呈丝状。",
         "sure, in a sentence of just enough characters (25): the model reads"},
        {u"一般情况，这些聚合物都被用纯树脂粘接起来呈丝状。", u"yi4般情况，这些聚合物都被用纯树脂粘接qi5 lai5呈丝状。",
         "sure, in a sentence one character short: the word reads"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString text = u(c.text);
        EXPECT_EQ(reader({})->engineText(text).toStdString(), u(c.given).toStdString());
        // Each sentence is one where the word and the model disagree.
        EXPECT_NE(table->engineText(text), model->engineText(text));
    }
    // The first one's lead lies just under the margin: a margin a little lower lets the model read.
    const QString nearlySure = u(cases[0].text);
    ReaderRules lower;
    lower.margin = 5.5f;
    EXPECT_EQ(reader(lower)->engineText(nearlySure), model->engineText(nearlySure));
    ReaderRules shorter;
    shorter.minCharacters = 24;
    EXPECT_EQ(reader(shorter)->engineText(u(cases[2].text)).toStdString(), model->engineText(u(cases[2].text)).toStdString());
}
