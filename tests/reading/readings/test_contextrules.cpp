// The readings a character's neighbours decide, in whole everyday sentences: each row marks one
// character and the reading the program must decide for it, and each rule has rows where it must
// not fire (a word of the table, another reading of the same shape).
#include "ReadingsFixture.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::readings;

namespace {

struct Marked {
    const char16_t *sentence; // the character in brackets: 我真[为]你高兴
    const char *reading;
};

// The reading the program decides for the marked character: handed to the engine, or the engine's
// own for the character where nothing is handed (一 without a tone change is yī).
std::string decided(const MandarinReader &reader, const PolyphoneModel &model, const QString &text, qsizetype at)
{
    for (const SpokenSyllable &s : reader.spokenSyllables(text)) {
        if (s.position == at)
            return std::string(s.pinyin);
    }
    if (text[at] == u'一')
        return "yi1";
    const int p = model.polyphone(text[at].unicode());
    if (p < 0 || model.engineReading(p) < 0)
        return "(the engine's)";
    return std::string(model.reading(p, model.engineReading(p)));
}

void expectReadings(std::initializer_list<Marked> rows)
{
    const auto reader = test::deliveredReader();
    const auto model = test::deliveredModel();
    for (const Marked &row : rows) {
        QString text = QString::fromUtf16(row.sentence);
        const qsizetype at = text.indexOf(u'[');
        ASSERT_GE(at, 0) << text.toStdString();
        text.remove(at, 1);
        text.remove(at + 1, 1);
        EXPECT_EQ(decided(*reader, *model, text, at), row.reading)
            << QString::fromUtf16(row.sentence).toStdString() << " -> " << reader->engineText(text).toStdString();
    }
}

} // namespace

TEST(MandarinContextRules, ParticlesAndTheirWords)
{
    expectReadings({
        {u"我真[为]你高兴", "wei4"},
        {u"学校[为]学生准备了午饭", "wei4"},
        {u"他[为]大家做了很多事", "wei4"},
        // must not fire: 为 in its words, and 为 "is"
        {u"他成[为]了一名医生", "wei2"},
        {u"我认[为]你说得对", "wei2"},
        {u"这件事让我很[为]难", "wei2"},
        {u"本店营业时间[为]早上九点", "wei2"},
        {u"她轻轻[地]关上门", "de5"},
        {u"老师认真[地]批改作业", "de5"},
        {u"小明高高兴兴[地]上学去了", "de5"},
        // must not fire: 地 the ground, in its words and alone
        {u"孩子们在[地]上玩", "di4"},
        {u"这块土[地]很肥沃", "di4"},
        {u"这个[地]方很安静", "di4"},
        {u"拿破仑战争后出现了三个主要[地]", "di4"},
        {u"我明天[得]早点起床", "dei3"},
        {u"你[得]多穿点衣服", "dei3"},
        {u"她唱[得]真好听", "de5"},
        {u"房间打扫[得]很干净", "de5"},
        // must not fire: 得 dé in its words and before what is got
        {u"我终于[得]到了这份工作", "de2"},
        {u"他[得]一百分", "de2"},
        {u"你觉[得]怎么样", "de5"},
        {u"天[都]黑了", "dou1"},
        {u"首[都]北京", "du1"},
        {u"我吃[了]饭再走", "le5"},
        {u"我[了]解情况", "liao3"},
        {u"我受不[了]了", "liao3"},
        {u"他[没]来上课", "mei2"},
        {u"洪水淹[没]了村庄", "mo4"},
    });
}

TEST(MandarinContextRules, CharactersTheirNeighboursDecide)
{
    expectReadings({
        {u"这本书很[重]", "zhong4"},
        {u"箱子太[重]了", "zhong4"},
        {u"请[重]新输入密码", "chong2"},
        {u"这张纸很[薄]", "bao2"},
        {u"这两张纸厚[薄]不同", "bo2"},
        {u"我一[觉]睡到了中午", "jiao4"},
        {u"中午我想睡个午[觉]", "jiao4"},
        {u"你觉[得]累吗", "de5"},
        {u"请把音量[调]小一点", "tiao2"},
        {u"他被[调]到了北京工作", "diao4"},
        {u"警察正在[调]查", "diao4"},
        {u"他把手表拿去[当]了", "dang4"},
        {u"他[当]了三年村长", "dang1"},
        {u"现在[差]五分八点", "cha4"},
        {u"这家店的服务太[差]了", "cha4"},
        {u"他明天出[差]", "chai1"},
        {u"这两种方法[差]别不大", "cha1"},
        {u"她把头发[卷]起来", "juan3"},
        {u"老师把试[卷]发了下来", "juan4"},
        {u"妈妈给我[盛]了一碗汤", "cheng2"},
        {u"这里举行[盛]大的节日", "sheng4"},
        {u"这一[行]我干了二十年", "hang2"},
        {u"请大家排成一[行]", "hang2"},
        {u"一[行]人来到了山下", "xing2"},
        {u"这孩子越[长]越高", "zhang3"},
        {u"这条路很[长]", "chang2"},
        {u"请帮我[倒]一杯水", "dao4"},
        {u"风太大把树刮[倒]了", "dao3"},
        {u"他对这件事很执[着]", "zhuo2"},
        {u"面试时要注意[着]装", "zhuo2"},
        {u"孩子睡[着]了", "zhao2"},
        {u"快把东西[塞]进包里", "sai1"},
        {u"下班时间道路阻[塞]", "se4"},
        {u"借的钱要按时[还]", "huan2"},
        {u"他[还]没到", "hai2"},
        {u"你[数]一数有多少人", "shu3"},
        {u"他[数]了三遍钱", "shu3"},
        {u"他[数]学考了满分", "shu4"},
        {u"现场来了[数]百人", "shu4"},
        {u"把手擦[干]再吃饭", "gan1"},
        {u"这一行我[干]了二十年", "gan4"},
        {u"他[冲]着我大喊", "chong4"},
        {u"他[冲]进了房间", "chong1"},
        {u"地球绕着太阳[转]", "zhuan4"},
        {u"到了路口向左[转]", "zhuan3"},
        {u"他[转]身离开了", "zhuan3"},
        {u"他[长]得很像他的妈妈", "zhang3"},
        {u"一切[都]会好起来的", "dou1"},
        {u"我们一起去看电影[吧]", "ba5"},
        {u"另设有开放式书[吧]", "ba1"},
        {u"你的病[好]点了吗", "hao3"},
        {u"我的爱[好]是唱歌", "hao4"},
        {u"公司把他[调]到了销售部", "diao4"},
        {u"请把空调[调]到二十六度", "tiao2"},
        {u"那[只]小狗一直跟着我", "zhi1"},
        {u"这[只]是一个开始", "zhi3"},
        {u"他弹钢琴[弹]得很好", "tan2"},
        {u"士兵装好子[弹]", "dan4"},
        {u"农民在地里[种]玉米", "zhong4"},
        {u"这[种]花很香", "zhong3"},
        {u"你帮我[挑]一件衣服吧", "tiao1"},
        {u"这是一个新的[挑]战", "tiao3"},
        {u"他[咽]了一口水", "yan4"},
        {u"他的[咽]喉很痛", "yan1"},
        {u"[把]手擦干再吃饭", "ba3"},
        {u"门的[把]手坏了", "ba3"},
    });
}

// Rows that look further than the next character, or through a word the table took: 把 anywhere
// before 落 and 从 before 调, 得 starting a table word after a one-character verb, 转 inside 中转.
TEST(MandarinContextRules, ContextsBeyondTheNeighbourAndInsideATableWord)
{
    expectReadings({
        {u"国王[为]女儿举行了婚礼", "wei4"},
        {u"他[为]难民捐了很多钱", "wei4"},
        {u"她被选[为]老师代表", "wei2"},
        {u"他把钥匙[落]在家里了", "la4"},
        {u"我把伞[落]在出租车上了", "la4"},
        {u"路上车太多，堵[得]走不动", "de5"},
        {u"他急[得]哭了起来", "de5"},
        {u"风车在风中[转]个不停", "zhuan4"},
        {u"衣服已经[干]了", "gan1"},
        {u"他从上海[调]到了广州", "diao4"},
        {u"她把头发[扎]了起来", "za1"},
        {u"她把头发[扎]成马尾", "za1"},
        {u"[朝]阳从东方升起", "zhao1"},
        {u"明天你走得[了]吗", "liao3"},
        {u"这么多菜我吃[得]了吗", "de5"},
        {u"我晚上总是睡不[着]", "zhao2"},
        {u"你够得[着]那个箱子吗", "zhao2"},
        {u"他最近[长]胖了", "zhang3"},
        {u"树上[长]出了新叶", "zhang3"},
        {u"大家都[累]得不行", "lei4"},
        {u"窗户中间有一道[缝]", "feng4"},
        {u"你先把衣服[缝]好", "feng2"},
        {u"这棵树[结]了很多果子", "jie1"},
        {u"这件事你别[露]了馅", "lou4"},
        {u"这双鞋很[称]脚", "chen4"},
        {u"妈妈给我[缝]了一个扣子", "feng2"},
        // must not fire: no 把 before 落, a look that lands; 得 after a subject or before what is
        // got; 中转 a transfer; the doer before 已经干了; a setting turned from one value to another;
        // a needle; the district
        {u"树叶[落]在地上", "luo4"},
        {u"他把目光[落]在我身上", "luo4"},
        {u"我[得]走了", "dei3"},
        {u"他[得]奖了", "de2"},
        {u"我们在上海中[转]", "zhuan3"},
        {u"这活我已经[干]了", "gan4"},
        {u"把温度从二十度[调]到二十六度", "tiao2"},
        {u"他从小就把空调[调]到最低", "tiao2"},
        {u"护士给他[扎]针", "zha1"},
        {u"他住在[朝]阳区", "chao2"},
        // 得了 with its subject and what was got, 着 as the particle, 长 the length, 积累 lěi
        {u"他[得]了一百分", "de2"},
        {u"他得[了]一百分", "le5"},
        {u"他看[着]窗外", "zhe5"},
        {u"这条路很[长]", "chang2"},
        {u"知识要慢慢积[累]", "lei3"},
        {u"他[累]年在外", "lei3"},
        {u"他们[结]了婚就搬走了", "jie2"},
        {u"早上的草地上全是[露]水", "lu4"},
        {u"大家都[称]他老师", "cheng1"},
    });
}

// Verbs and auxiliaries the phrase around them decides in instructions and stories: 应 "should",
// 背 "carry", 和 "knead", 藏 "hide", 划 "row", 长 grown long, the second 数 of 数了数.
TEST(MandarinContextRules, VerbsInInstructionsAndStories)
{
    expectReadings({
        {u"本品[应]放在阴凉处", "ying1"},
        {u"发生火灾时，[应]从楼梯撤离", "ying1"},
        {u"孩子发烧时，[应]多喝水", "ying1"},
        {u"他[背]着一个大包走进了村子", "bei1"},
        {u"他背[着]一个大包", "zhe5"},
        {u"他每天都[背]着柴火去卖", "bei1"},
        {u"他[背]上行李走了", "bei1"},
        {u"把面粉和水[和]在一起", "huo2"},
        {u"面[和]好以后盖上湿布", "huo2"},
        {u"妈妈在厨房[和]面", "huo2"},
        {u"她把这件事[藏]在心里", "cang2"},
        {u"他们[划]着小船靠近了小岛", "hua2"},
        {u"她的头发[长]长了", "zhang3"},
        {u"她的头发长[长]了", "chang2"},
        {u"请勿在阳光下[长]时间暴晒", "chang2"},
        {u"她数了[数]口袋里的硬币", "shu3"},
        {u"今年的降水量比往年[少]了三成", "shao3"},
        {u"树上[结]满了桃子", "jie1"},
        {u"它把石子一颗一颗[地]放进瓶子里", "de5"},
        // must not fire: 应 in its words and answering, 背 the back and behind one's back, 和 "and",
        // 西藏, 计划, 长长的 the length, 数 the number, 少年, ice that forms
        {u"你[应]该早点睡", "ying1"},
        {u"他答[应]了我的要求", "ying5"},
        {u"他[应]邀参加了会议", "ying4"},
        {u"他的后[背]很疼", "bei4"},
        {u"他[背]着手走来走去", "bei4"},
        {u"我[和]面包店的老板很熟", "he2"},
        {u"面包[和]牛奶都买好了", "he2"},
        {u"他去过西[藏]", "zang4"},
        {u"这个计[划]很好", "hua4"},
        {u"她有一头[长]长的头发", "chang2"},
        {u"他数了三遍[数]字", "shu4"},
        {u"那个[少]年跑得很快", "shao4"},
        {u"河面上[结]了一层冰", "jie2"},
    });
}

TEST(MandarinContextRules, YiInADateAndAScoreKeepsItsTone)
{
    expectReadings({
        {u"五月[一]日放假", "yi1"},
        {u"打成[一]比一", "yi1"},
        {u"中国队以三比[一]战胜了对手", "yi1"},
        {u"比分最后定格在二比[一]", "yi1"},
        // must not fire: the tone changes of 一 that stay
        {u"他[一]个人住", "yi2"},
        {u"[一]日之计在于晨", "yi2"},
        {u"[一]比较就知道了", "yi4"},
        {u"他的成绩比[一]年前好多了", "yi4"},
        {u"她以零点[一]秒的优势赢得了金牌", "yi1"},
        {u"今年[一]季度经济平稳增长", "yi1"},
        {u"我们三点[一]刻出发", "yi2"},
        {u"他还差[一]点就赶上了", "yi4"},
    });
}

// One-character verbs before what they do or where to take the verb's reading, and 教, 将, 处, 假,
// 为 the split leaves standing alone; the nouns of the same characters keep theirs.
TEST(MandarinContextRules, VerbReadingsOfCharactersStandingAlone)
{
    expectReadings({
        {u"月光像[铺]了一层银子", "pu1"},
        {u"最后[撒]上葱花", "sa3"},
        {u"小老鼠[钻]进了洞里", "zuan1"},
        {u"把画[钉]在墙上", "ding4"},
        {u"她[担]起了照顾家人的责任", "dan1"},
        {u"护士给我[量]了体温", "liang2"},
        {u"我在家里[待]了三天", "dai1"},
        {u"我手机快没电了，[待]会儿再聊", "dai1"},
        {u"老师傅[教]徒弟做木工活", "jiao1"},
        {u"请[将]电池放在儿童接触不到的地方", "jiang1"},
        {u"一名男子被[处]以罚款", "chu3"},
        {u"他从来没有请过[假]", "jia4"},
        {u"请将手机[调]至静音", "tiao2"},
        {u"央行宣布下[调]存款利率", "tiao2"},
        {u"市政府决定[为]困难家庭发放补贴", "wei4"},
        // must not fire: 撒 sā of a net and of a lie, the shop, a door, the drill, the general, a
        // place, true or false, someone moved, 为 "is" and in its words
        {u"老渔夫把网[撒]进了大海", "sa1"},
        {u"小孩子不要[撒]谎", "sa1"},
        {u"街上新开了一家店[铺]", "pu4"},
        {u"他推开了一[扇]门", "shan4"},
        {u"这把电[钻]很好用", "zuan4"},
        {u"他是一员大[将]", "jiang4"},
        {u"请放在阴凉[处]保存", "chu4"},
        {u"这消息是真是[假]", "jia3"},
        {u"他被[调]至前线", "diao4"},
        {u"本次活动将[为]期三天", "wei2"},
        {u"会议由他主持，参加者约[为]两百人", "wei2"},
    });
}

// A rare word of the table that only counts its two characters meeting (花都 "flower capital", 美的)
// loses to the common parse; a word counted for itself (首都, 成都) stays.
TEST(MandarinContextRules, TheCommonParseBeatsARareWordOfTwoMeetingCharacters)
{
    expectReadings({
        {u"春天到了，公园里的花[都]开了", "dou1"},
        {u"这些旧[都]扔了吧", "dou1"},
        {u"成[都]的火锅很有名", "du1"},
        {u"我们去首[都]参观", "du1"},
        {u"她长得很美[的]", "de5"},
    });
}

// 得 after a one-character verb is the particle before what could be got too; 地 after any measure
// counted over; 长 after a degree word; 切 and 削 standing alone are the verbs; 一 of an order.
TEST(MandarinContextRules, ParticlesAfterVerbsAndMeasuresAndTheVerbsStandingAlone)
{
    expectReadings({
        {u"弟弟把玩具扔[得]满地都是", "de5"},
        {u"她弹[得]一手好钢琴", "de5"},
        {u"秋天到了，树叶一片一片[地]落下来", "de5"},
        {u"他一步步[地]走上了山顶", "de5"},
        {u"她的头发又黑又[长]", "chang2"},
        {u"把葱切成段，姜[切]成片", "qie1"},
        {u"苹果[削]了皮再吃", "xiao1"},
        {u"妹妹今年刚上小学[一]年级", "yi1"},
        {u"他在作文比赛中得了[一]等奖", "yi1"},
        // must not fire: 得 after who gets it, the land after its measure, grown taller, 一切 and
        // 削弱, a year and a wait
        {u"两队各[得]一分", "de2"},
        {u"他们家有一块[地]", "di4"},
        {u"孩子又[长]高了", "zhang3"},
        {u"一[切]都会好起来的", "qie4"},
        {u"这会[削]弱我们的力量", "xue1"},
        {u"他在国外住了[一]年", "yi4"},
        {u"你[一]等就是两个小时", "yi4"},
    });
}

// 为 after what a measure or a time is, 地 of a floor that is slippery, 得 where a verb can reach,
// 一 of a size larger, a common word the model would override in a long sentence, 炸 of the kitchen.
TEST(MandarinContextRules, MeasuresFloorsReachSizesAndCommonWords)
{
    expectReadings({
        {u"游泳池开放时间[为]每天下午两点到晚上八点", "wei2"},
        {u"小心[地]滑", "di4"},
        {u"风把地上的落叶吹[得]到处都是", "de5"},
        {u"站在山顶上看[得]到大海", "de5"},
        {u"这双鞋有点小，能换大[一]号的吗", "yi2"},
        {u"记者[了]解到，今年全市将新增三千个停车位，以缓解停车难的问题", "liao3"},
        {u"油温七成热时，把鱼放进去[炸]", "zha2"},
        {u"把虾[炸]至金黄", "zha2"},
        {u"气球突然[炸]了", "zha4"},
        {u"我昨天去理发了，剪了个短[发]", "fa4"},
        {u"一头长[发]披在肩上", "fa4"},
        {u"老师把作业[发]了下来", "fa1"},
        {u"她把长[长]的头发扎成了一个马尾", "chang2"},
        {u"这本书我借给同学了，还没[还]回来", "huan2"},
        {u"这本书我借给同学了，[还]没还回来", "hai2"},
        {u"他没[还]有回来", "hai2"},
        {u"先把鸡蛋煮熟，再[剥]掉壳", "bao1"},
        {u"这几天一直下雨，衣服都晾不[干]", "gan1"},
        {u"这活我一个人[干]不完", "gan4"},
        {u"我的手机[落]在出租车上了", "la4"},
        {u"秋天的树叶[落]在地上", "luo4"},
        {u"这次旅行让我[长]了不少见识", "zhang3"},
        {u"这条路又窄又[长]", "chang2"},
        {u"观众们[为]主队加油助威", "wei4"},
        {u"治疗以预防[为]主", "wei2"},
        {u"她的头发[散]了", "san3"},
        {u"他把书包[背]在身上，高高兴兴地上学去了", "bei1"},
        {u"他把手[背]在身后", "bei4"},
        {u"电影结束了，人群慢慢[散]了", "san4"},
        {u"他们被[剥]夺了权利", "bo1"},
        {u"她紧张[得]手心都出汗了", "de5"},
        {u"他们终于[得]手了", "de2"},
        {u"吵得人睡不着[觉]", "jiao4"},
        {u"我睡不着，总[觉]得有人在看我", "jue2"},
        // must not fire: 为 "for" after who does it, 地 the particle before another verb, 得到
        // "get" after an adverb, the first of a month
        {u"新学期开始，不少家长[为]孩子报了兴趣班", "wei4"},
        {u"他小心[地]走了过去", "de5"},
        {u"你能[得]到什么好处", "de2"},
        {u"五月[一]号放假", "yi1"},
    });
}
