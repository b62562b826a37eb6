// The tone changes of 一 and 不 as the engine text shows them, and words the engine already
// reads right left as characters.
#include "ReadingsFixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Case {
    const char16_t *text;
    const char16_t *engineText;
};

void expectEngineTexts(std::initializer_list<Case> cases)
{
    const auto reader = test::deliveredReader();
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(reader->engineText(text), QString::fromUtf16(c.engineText)) << text.toStdString();
    }
}

} // namespace

TEST(ToneChanges, YiBeforeEachToneAndBeforeNumberWords)
{
    expectEngineTexts({
        {u"一天", u"yi4天"},   // first tone
        {u"一年", u"yi4年"},   // second
        {u"一起", u"yi4起"},   // third
        {u"一次", u"yi2次"},   // fourth
        {u"一个", u"yi2个"},   // a neutral tone goes by the character's own (gè)
        {u"一百", u"yi4百"},
        {u"一万", u"yi2万"},
        {u"一不小心", u"yi2不小心"}, // by 不's own tone, before its change
    });
}

TEST(ToneChanges, YiThatCountsOrdersOrEndsKeepsItsTone)
{
    expectEngineTexts({
        {u"一", u"一"},
        {u"一。二", u"一。二"},     // a phrase ends after it
        {u"第一", u"第一"},
        {u"第一次", u"第一次"},
        {u"一月", u"一月"},
        {u"一号", u"一号"},
        {u"十一", u"十一"},
        {u"十一路", u"十一路"},
        {u"一二三", u"一二三"},
        {u"一点五", u"一点五"},
        {u"统一", u"统一"},
        {u"统一战线", u"统一战线"}, // 统一 is a word inside the longer one
        {u"万一下雨", u"万一下雨"},
        {u"唯一的", u"唯一的"},
        {u"星期一", u"星期一"},
        {u"看一看", u"看一看"},
        {u"不一样", u"不yi2样"},   // 不一 is no word of its own here
    });
}

TEST(ToneChanges, YiOfAFloorOrAnOfferKeepsItsTone)
{
    expectEngineTexts({
        {u"收银台在一楼", u"收银台在一楼"},
        {u"一楼是超市", u"一楼是超市"},
        {u"停车场位于地下一层", u"停车场位于di4 xia4一层"},
        {u"请到一楼服务台", u"请到一楼fu2 wu4 tai2"},
        {u"商品买一送一", u"商品买一送一"},
        // must not fire: a layer and a building counted
        {u"桌上有一层灰", u"桌上有yi4层灰"},
        {u"盖了一层被子", u"盖了yi4层被子"},
        {u"这里有一楼", u"这里有yi4楼"},
    });
}

TEST(ToneChanges, YiBeforeEachOfADoubledVerbChanges)
{
    expectEngineTexts({
        {u"星星一闪一闪", u"xing1 xing5 yi4闪yi4闪"},
        {u"一跳一跳", u"yi2跳yi2跳"},
        // must not fire: between the doubled verb
        {u"看一看", u"看一看"},
    });
}

TEST(ToneChanges, BuChangesOnlyBeforeAFourthTone)
{
    expectEngineTexts({
        {u"不对", u"bu2对"},
        {u"不是", u"bu2是"},
        {u"不吃", u"不吃"},
        {u"不来", u"不来"},
        {u"不好", u"不好"},
        {u"不", u"不"},
        {u"我不。", u"我不。"},
        {u"对不起", u"dui4 bu5 qi3"}, // a neutral 不 of the word stays neutral
    });
}

TEST(ToneChanges, WordsTheEngineReadsRightStayCharacters)
{
    expectEngineTexts({
        {u"中国", u"中国"},
        {u"你好", u"你好"},
        {u"知道", u"知道"},
        {u"我去银行取钱", u"我去yin2 hang2取钱"},
        {u"重庆，重庆", u"chong2 qing4，chong2 qing4"},
    });
}
