// What the listener hears: for each phrase, the engine's phonemes of the text it is given must be
// those of the phrase's everyday pinyin, syllable by syllable.
#include "ReadingsFixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Phrase {
    const char16_t *text;
    const char *pinyin;
};

const Phrase kPhrases[] = {
    // Characters with several readings, in the words they are met in every day.
    {u"我去银行取钱", "wo3 qu4 yin2 hang2 qu3 qian2"},
    {u"我喜欢听音乐", "wo3 xi3 huan5 ting1 yin1 yue4"},
    {u"我想睡觉了", "wo3 xiang3 shui4 jiao4 le5"},
    {u"列车即将到达重庆北站", "lie4 che1 ji2 jiang1 dao4 da2 chong2 qing4 bei3 zhan4"},
    {u"孩子长大了", "hai2 zi5 zhang3 da4 le5"},
    {u"我了解情况", "wo3 liao3 jie3 qing2 kuang4"},
    {u"她是会计", "ta1 shi4 kuai4 ji4"},
    {u"这里的水果很便宜", "zhe4 li3 de5 shui3 guo3 hen3 pian2 yi5"},
    {u"请带好您的行李", "qing3 dai4 hao3 nin2 de5 xing2 li5"},
    {u"这件事很重要", "zhe4 jian4 shi4 hen3 zhong4 yao4"},
    {u"请重新输入密码", "qing3 chong2 xin1 shu1 ru4 mi4 ma3"},
    {u"我们参观了长城", "wo3 men5 can1 guan1 le5 chang2 cheng2"},
    {u"校长来了", "xiao4 zhang3 lai2 le5"},
    {u"把空调打开", "ba3 kong1 tiao2 da3 kai1"},
    {u"警察正在调查", "jing3 cha2 zheng4 zai4 diao4 cha2"},
    {u"你觉得怎么样", "ni3 jue2 de5 zen3 me5 yang4"},
    {u"他明天出差", "ta1 ming2 tian1 chu1 chai1"},
    {u"别着急", "bie2 zhao2 ji2"},
    {u"祝你生日快乐", "zhu4 ni3 sheng1 ri4 kuai4 le4"},
    {u"我的爱好是唱歌", "wo3 de5 ai4 hao4 shi4 chang4 ge1"},
    {u"这个问题不好处理", "zhe4 ge5 wen4 ti2 bu4 hao3 chu3 li3"},
    {u"你应该多喝水", "ni3 ying1 gai1 duo1 he1 shui3"},
    {u"春天种树", "chun1 tian1 zhong4 shu4"},
    {u"他扮演的角色", "ta1 ban4 yan3 de5 jue2 se4"},
    {u"我们得到了消息", "wo3 men5 de2 dao4 le5 xiao1 xi5"},
    {u"商店还没开门", "shang1 dian4 hai2 mei2 kai1 men2"},
    {u"请按时还书", "qing3 an4 shi2 huan2 shu1"},
    {u"数学考试", "shu4 xue2 kao3 shi4"},
    {u"你的头发很长", "ni3 de5 tou2 fa5 hen3 chang2"},
    {u"这个地方很安静", "zhe4 ge5 di4 fang5 hen3 an1 jing4"},
    // 一 before each tone, and where it counts or orders.
    {u"一天", "yi4 tian1"},
    {u"一年", "yi4 nian2"},
    {u"我们一起走", "wo3 men5 yi4 qi3 zou3"},
    {u"一样", "yi2 yang4"},
    {u"一个人", "yi2 ge5 ren2"},
    {u"请稍等一下", "qing3 shao1 deng3 yi2 xia4"},
    {u"一心一意", "yi4 xin1 yi2 yi4"},
    {u"一百块", "yi4 bai3 kuai4"},
    {u"第一次", "di4 yi1 ci4"},
    {u"一月一号", "yi1 yue4 yi1 hao4"},
    {u"十一路公交车", "shi2 yi1 lu4 gong1 jiao1 che1"},
    {u"一二三", "yi1 er4 san1"},
    {u"全国统一", "quan2 guo2 tong3 yi1"},
    {u"统一战线", "tong3 yi1 zhan4 xian4"},
    {u"万一下雨", "wan4 yi1 xia4 yu3"},
    {u"今天星期一", "jin1 tian1 xing1 qi1 yi1"},
    {u"一点五", "yi1 dian3 wu3"},
    {u"不一样", "bu4 yi2 yang4"},
    // 不 before each tone.
    {u"不对", "bu2 dui4"},
    {u"我不去", "wo3 bu2 qu4"},
    {u"不是我", "bu2 shi4 wo3"},
    {u"不吃", "bu4 chi1"},
    {u"不来", "bu4 lai2"},
    {u"不好", "bu4 hao3"},
    {u"不客气", "bu2 ke4 qi5"},
    // Words the engine already reads right, and a third tone before a third tone.
    {u"中国", "zhong1 guo2"},
    {u"你好", "ni3 hao3"},
    {u"我很好", "wo3 hen3 hao3"},
    {u"谢谢你", "xie4 xie5 ni3"},
    {u"欢迎光临", "huan1 ying2 guang1 lin2"},
};

} // namespace

TEST(MandarinPhrases, EngineTextSoundsLikeTheEverydayPinyin)
{
    const auto reader = test::deliveredReader();
    QStringList given;
    QStringList wanted;
    for (const Phrase &p : kPhrases) {
        given.append(reader->engineText(QString::fromUtf16(p.text)));
        wanted.append(QString::fromLatin1(p.pinyin));
    }
    const QList<QStringList> heard = test::enginePhonemes(given);
    const QList<QStringList> expected = test::enginePhonemes(wanted);
    ASSERT_EQ(heard.size(), given.size()) << "espeak-ng gave no phonemes";
    ASSERT_EQ(expected.size(), wanted.size());
    int wrong = 0;
    for (qsizetype i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(QString::fromUtf16(kPhrases[i].text).toStdString() + " -> " + given[i].toStdString());
        EXPECT_EQ(heard[i].size(), expected[i].size()) << heard[i].join(u' ').toStdString() << " / "
                                                       << expected[i].join(u' ').toStdString();
        for (qsizetype k = 0; k < std::min(heard[i].size(), expected[i].size()); ++k) {
            if (heard[i][k] != expected[i][k]) {
                ADD_FAILURE() << "syllable " << k + 1 << ": heard " << heard[i][k].toStdString() << ", wanted "
                              << expected[i][k].toStdString() << " (" << wanted[i].toStdString() << ")";
                ++wrong;
                break;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
