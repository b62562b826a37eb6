#include "reading/readings/ContextRules.h"

#include "reading/readings/PolyphoneModel.h"

#include <array>
#include <bitset>
#include <string_view>

namespace velmora::readings {

namespace {

enum class Place : quint8 {
    Alone,             // a word of its own in the split
    AloneOrLast,       // or the last character of a word (一行, 中转)
    AloneAfterWord,    // alone, right after a word of two or more characters (认真地, 收拾得)
    FirstAfterDoubled, // alone or first of a word, right after a doubled character (轻轻地, 高高兴兴地上学)
    FirstAfterWord,    // first of a word of two or more, right after a word of two or more (认真地推广)
    FirstAfterChar,    // first of a word of two or more, right after a one-character word (堵|得走不动)
    AfterParticleDe,   // right after 得 decided the particle where it starts a word (走得|了吗)
    AloneAfterChar,    // alone, right after a one-character word (扔|得|满地)
    AfterCountedOver,  // alone, after a measure counted over (一片一片|地, 一步步|地)
    Anywhere,
};

// One row: the character, the reading it gets, where it must stand, and the texts around it.
// Each list holds alternatives parted by '|'. `before`: one of them ends right before the
// character ("^": the phrase starts there; "…把": 把 anywhere before it in the phrase); `after`: one of them follows it ("$": the phrase ends
// there; "了$": 了 and then the end). An empty `before` or `after` asks for nothing; `notBefore` and
// `notAfter` name what stops the row. The first row of a character that fits decides; a
// character no row fits keeps the reading the table or the model gave it.
struct ContextRule {
    char16_t ch;
    std::string_view pinyin;
    Place place;
    std::u16string_view before;
    std::u16string_view after;
    std::u16string_view notBefore;
    std::u16string_view notAfter;
};

// The nouns and pronouns after which 为 means "for" (为你高兴, 为大家服务); 成为, 作为, 认为,
// 以为, 因为, 为难, 为期 are words of the table, and 时间为早上 (是) names nothing here.
constexpr std::u16string_view kPeople =
    u"你|我|他|她|它|您|咱|大家|人民|国家|孩子|学生|别人|他人|祖国|社会|群众|顾客|客户|朋友|父母|家人|自己|"
    u"这|此次|每|全|广大|大众|老百姓|患者|病人|客人|读者|观众|市民|居民|公司|企业|集体|公众|民|乘客|用户|员工|"
    u"老人|儿童|妇女|家庭|亲人|对方|子孙|后代|"
    // the family, the people around one and those in need (为女儿举行婚礼, 为难民捐钱: the split
    // gives 为|难民, not 为难)
    u"女儿|儿子|妻子|丈夫|母亲|父亲|妈妈|爸爸|爷爷|奶奶|子女|老师|同学|邻居|同事|战友|队友|伙伴|人类|"
    u"难民|灾民|灾区|穷人|贫困|残疾|失学|百姓|国民|民众|消费者|老年人|年轻人|青少年|农民|工人|人们";
// Who or when 得 "must" follows (我得走, 明天得早点); after a verb or an adjective it is de.
constexpr std::u16string_view kSubjects =
    u"^|我|你|他|她|您|咱|我们|你们|他们|她们|咱们|大家|明天|今天|今晚|晚上|早上|现在|马上|还|就|也|都|总|"
    u"必须|真|可|那|这|谁|人|孩子|自己";
// What follows 得 dé (得奖, 得分, 得一百分): never "must".
constexpr std::u16string_view kWhatIsGot =
    u"了|到|出|知|分|奖|病|罪|意|手|以|益|失|胜|名|票|第|过|着|住|逞|悉|救|体|力|当|宠|势|空|闲|利|主|数|号|"
    u"一|两|三|四|五|六|七|八|九|十|百|千|万|几|满|零|半";
// Degree words before an adjective: 很重 zhòng, 太薄 báo.
constexpr std::u16string_view kDegree =
    u"很|太|好|真|挺|有点|有些|非常|特别|十分|比较|越来越|这么|那么|多|最|更|还|不|超|特|较|相当|极|蛮|够";

constexpr std::array kRules{
    // 为 wèi "for" before a person or a group; 成为/认为/以为/为难 are table words (wéi), and so is
    // 为了 (wèi); 营业时间为早上九点 stays wéi.
    ContextRule{u'为', "wei4", Place::Alone, u"", kPeople,
                u"成|作|认|以|称|选|评|视|变|改|化|分|定|划|转|沦|更|尊|誉|封|立|推|奉|升|降|列|身|行|所|大|广|极|最|较|颇|甚|"
                // what a measure or a time is (开放时间为每天, 面积为, 价格为每斤) says wéi
                u"间|期|价|格|率|量|额|积|度|温|宽|龄|限|费|号|题",
                u""},
    // and after a verb or an adverb that says what is done for someone (决定为困难家庭发放补贴,
    // 专门为老人设计, 将为市民提供); 为 "is" after what is counted (都为男性, 约为十亿) and before
    // a number or 期 stays wéi.
    ContextRule{u'为', "wei4", Place::Alone,
                u"决定|专门|特意|特地|主动|积极|努力|免费|无偿|纷纷|共同|一起|正在|一直|默默|亲自|自愿|愿意|"
                u"要|将|想|能|会|愿|应|该|得|可以|不断|继续|首次|再次",
                u"", u"", u"零|一|二|两|三|四|五|六|七|八|九|十|百|千|万|期|止|主|首|准|例|由|伍|奇|患|之|数|重|荣|负|正"},
    // and before a team, a host or a lead that the split took into 为主 "mainly" (为主队加油, 为主人
    // 开门); 以预防为主 stays wéi.
    ContextRule{u'为', "wei4", Place::Anywhere, u"", u"主队|主场|主人|主角|主力|主任|主席|主持人|主办方|主演|主治医生", u"", u""},
    // 地 after an adverbial word is the particle de; 土地, 地上 (在地上), 这个地方 keep dì.
    // (小心地滑 on a sign is the floor that is slippery.)
    ContextRule{u'地', "de5", Place::AloneAfterWord, u"", u"", u"小心", u"$"},
    ContextRule{u'地', "de5", Place::AloneAfterWord, u"", u"", u"", u"$|滑"},
    ContextRule{u'地', "de5", Place::FirstAfterDoubled, u"", u"", u"", u""},
    // 地 starting a rare word after an adverbial word (认真地推广: not 地推); the everyday words of
    // 地 stay (这个地方, 全国地图, 城市地铁).
    ContextRule{u'地', "de5", Place::FirstAfterWord, u"", u"",
                u"", u"上|下|方|区|铁|球|图|点|址|面|板|震|位|理|产|带|形|势|域|道|段|毯|主|价|处|质|层|表|基|标|貌|狱|雷|窖|摊|税|皮"},
    // 得: dé before what is got, děi after a subject, de after anything else (跑得快, 说得对);
    // 得到, 记得, 觉得, 得了 are table words.
    // After a one-character word that is neither who must nor an adverb it is the particle, also
    // before what could be got (扔得满地都是, 弹得一手好钢琴, 跑得满头大汗); 他得一百分 has its subject.
    ContextRule{u'得', "de5", Place::AloneAfterChar, u"", u"",
                u"共|才|又|再|先|方|始|未|能|应|须|必|便|亦|均|各|仅|只|曾|已|将|要|没|所|不|可|难|值|获|取|赢|博|"
                u"懂|免|省|使|显|记|晓|舍|认|觉|求|不|非|怎|何|心|自|应|该|你|我|他|她|您|咱|谁|人|这|那|也|就|都|总|真|还",
                u""},
    // After a word of two or more, what follows says how: 紧张得手心都出汗了, 吓得手脚发抖 (not
    // 得手 "succeed").
    ContextRule{u'得', "de5", Place::AloneAfterWord, u"", u"手心|手脚|手指|手都|手足|手直|手发|手忙|一身|满头|满脸|满身|浑身", u"", u""},
    ContextRule{u'得', "de2", Place::Alone, u"", kWhatIsGot, u"", u""},
    ContextRule{u'得', "dei3", Place::Alone, kSubjects, u"", u"", u""},
    ContextRule{u'得', "de5", Place::Alone, u"", u"", u"", u""},
    // 得 starting a word of the table right after a one-character verb is the particle as well
    // (堵|得走|不动: not 得走 "must go") where what follows says how; after a subject it stays děi
    // (我|得走|了), before what is got dé (他|得奖), and a written word stays (得释).
    ContextRule{u'得', "de5", Place::FirstAfterChar, u"",
                u"走|动|跑|跳|说|哭|笑|睡|吃|喝|很|不|直|快|慢|满|远|近|够|要命|发", kSubjects, kWhatIsGot},
    // and before 到 where a verb can reach (看得到, 找得到, 吹得到处都是: not 得到 "get").
    ContextRule{u'得', "de5", Place::FirstAfterChar,
                u"找|看|听|买|借|吃|拿|做|办|猜|摸|够|收|吹|抓|碰|赶|追|闻|赚|用|睡|走|跑|搬|接|打|觉|学|写|认|记|扔|撒|溅|洒|飞|传|摆|堆|丢",
                u"到", u"", u""},
    // and before 了 that ends what can be done (走得了吗, 吃得了这么多: not 得了 "got"); 他得了
    // 一百分 has its subject before it.
    ContextRule{u'得', "de5", Place::FirstAfterChar, u"", u"了吗|了$|了么|了呢|了这|了那|了多|了主", kSubjects, u""},
    // Adjectives after a degree word: 这本书很重 zhòng (重新, 重复 are words), 太薄 báo. 薄 alone
    // is báo before what is thin or at the end (薄弱, 单薄, 薄荷 are words; 薄 the surname stays bó).
    ContextRule{u'重', "zhong4", Place::Alone, kDegree, u"", u"", u""},
    ContextRule{u'重', "zhong4", Place::Alone, u"", u"了$|$", u"", u""},
    ContextRule{u'薄', "bao2", Place::Alone, kDegree, u"", u"", u""},
    ContextRule{u'薄', "bao2", Place::Alone, u"", u"纸|片|被|衣|饼|的|了|$|一点|些|得|薄", u"", u""},
    // 觉 the sleep after 一/个/午/睡 (一觉睡到中午); 觉得, 感觉 are words.
    ContextRule{u'觉', "jiao4", Place::Alone, u"一|个|午|睡|懒|好|大|补|睡不着|睡得着|睡着|不着", u"", u"", u"得"},
    // 调: diào "transfer" after 被 (被调到北京), tiáo "adjust" before a degree or a goal (调小, 调到
    // 二十六度); 调查, 空调, 调整 are words.
    ContextRule{u'调', "diao4", Place::Alone, u"被|被派|要被|已被|将被", u"", u"", u""},
    // a person moved somewhere is diào as well (把他调到销售部); 把空调调到二十六度 stays tiáo.
    ContextRule{u'调', "diao4", Place::Alone, u"他|她|我|你|们|人|员|工", u"到|至|去|往|离|回|走|出|进|入", u"", u""},
    // and moved from one place to another (从上海调到广州); a setting turned from one value to
    // another (从二十度调到二十六度, 从小把空调调到最低) stays tiáo.
    ContextRule{u'调', "diao4", Place::Anywhere, u"…从", u"到|往|回|去",
                u"度|档|级|点|分|倍|速|率|格|号|位|层|成|高|低|大|小|空调|调|温度|音量|声音|亮度|频道|闹钟|机|灯|屏", u""},
    ContextRule{u'调', "tiao2", Place::Alone, u"", u"小|大|高|低|到|至|成|好|一|暗|亮|慢|快|整|为|匀|和|准|回|节|音", u"", u""},
    // 当 dàng "pawn" at the end of a phrase after 去/来/拿 (拿去当了); 当了三年村长 stays dāng.
    ContextRule{u'当', "dang4", Place::Alone, u"去|来|拿", u"了$|$|掉", u"", u""},
    // 差 alone is chà (差五分, 太差了); 出差, 差别, 参差 are words, and so is a difference after
    // what differs (高差, 温差, 平方差 chā).
    ContextRule{u'差', "cha4", Place::Alone, u"", u"",
                u"高|方|温|时|落|偏|误|公|级|价|逆|顺|等|极|视|色|反|均|压|相|位|步|比", u""},
    // 卷 the verb juǎn (卷起来, 卷了起来); 试卷, 卷子 are words.
    ContextRule{u'卷', "juan3", Place::Alone, u"", u"起|好|了|成|着|上|进|走|入|住|曲", u"", u""},
    // 盛 chéng "ladle" before what is ladled (盛饭, 盛了一碗汤); 盛大, 茂盛 are words.
    ContextRule{u'盛', "cheng2", Place::Alone, u"", u"饭|汤|粥|菜|了|到|满|在|上|一|碗|不|得|进|出|好", u"", u""},
    // 行 háng "row, trade" after 这一, 排成一 or before what is written in rows (这一行, 排成一行,
    // 一行字); 代表团一行, 一行人 (一|行人) and 一行三人 stay xíng.
    ContextRule{u'行', "hang2", Place::AloneOrLast, u"这一|那一|每一|哪一|成一|同一|干一|爱一|哪", u"",
                u"", u"人|动|走|驶|进|程|李|为|事|军|星|使|善|者|径|政|销|礼|医|乞|列|车|三|四|五|两|十|数|几"},
    ContextRule{u'行', "hang2", Place::AloneOrLast, u"一|几|两|每", u"字|诗|代码|文字|泪|小字|大字|数据|命令|树", u"", u""},
    // 长 zhǎng "grow" between 越 and 越 (越长越高); 很长 is a word of the table.
    ContextRule{u'长', "zhang3", Place::Alone, u"越", u"越", u"", u""},
    // and before 得 (他长得很像他妈妈: 长|得|很); 长得 is a word of the table as well.
    ContextRule{u'长', "zhang3", Place::Alone, u"", u"得", u"", u""},
    // and before what growing makes of it (长高了, 长胖了, 树上长出新叶, 长满了草); 长大衣 is rare.
    ContextRule{u'长', "zhang3", Place::Alone, u"", u"高|胖|矮|壮|出|满|成|个子|胡子|歪|齐|肉|牙|新|了一岁|大了", u"", u""},
    // and what one gains (长了不少见识, 长见识, 长记性, 长本事).
    ContextRule{u'长', "zhang3", Place::Alone, u"",
                u"了不少|了很多|了许多|了见识|见识|知识|本事|本领|经验|胆子|记性|教训|出息|志气|脸", u"", u""},
    // 只 the measure word zhī after a demonstrative or a number (那只小狗, 三只猫); 这只是 and 那只有
    // are the adverb zhǐ, and 只是, 只有 are words.
    ContextRule{u'只', "zhi1", Place::Alone, u"这|那|哪|一|两|几|每|三|四|五|六|七|八|九|十|半|某|百|千", u"",
                u"", u"是|有|能|要|会|想|好|不|在|管|得|怕|见|剩|需|可|用|顾|知|说|为|因|要|许|限|看|听|求|差|够|觉"},
    // 弹 the verb tán before what is played or how (弹钢琴弹得很好, 弹了一首曲子); 子弹, 炸弹 are
    // words, and after what it is made of it stays dàn (空包弹, 汽油弹).
    ContextRule{u'弹', "tan2", Place::Alone, u"", u"钢琴|琴|吉他|奏|唱|得|了|一|曲|起|着|过|棉花|弦|首|个|不",
                u"包|油|炸|子|导|炮|枪|榴|原|氢|核|霰|燃|烟|催|信|照|光|空|流|跳|手|气|水|毒|实|哑", u""},
    // 种 the verb zhòng before what is planted (种玉米, 种了几棵树); 这种, 一种, 种类 stay zhǒng.
    ContextRule{u'种', "zhong4", Place::Alone, u"",
                u"玉米|小麦|水稻|庄稼|蔬菜|菜|树|花|草|田|地|瓜|豆|果|稻|麦|棉|茶|竹|了|下|上|满|过|着|在|出|活",
                u"这|那|哪|一|两|几|每|各|多|某|三|四|五|六|七|八|九|十|百|千|万|亿|某|此|该|本|其|同|新|整|物|人|兵|语|品|工|业|剧|车|险|病|题|型|类", u""},
    // 挑 standing alone is tiāo (挑一件衣服, 挑到山上); 挑战, 挑衅 are words (tiǎo).
    ContextRule{u'挑', "tiao1", Place::Alone, u"", u"", u"", u""},
    // 咽 the verb yàn before what it swallows or how (咽了一口水, 咽下去); 咽喉, 咽痛, 舌咽 stay yān.
    ContextRule{u'咽', "yan4", Place::Alone, u"", u"了|下|不|口|着|进|回|得|气", u"", u""},
    // 吧 the particle ba (去看电影吧); 网吧, 酒吧 are words, 书吧 and 茶吧 bā too. 好 alone is hǎo
    // (好点了吗); 爱好, 好奇, 好客 are words.
    ContextRule{u'吧', "ba5", Place::Alone, u"", u"", u"书|茶|氧|陶|水|贴|网|酒|吧", u""},
    ContextRule{u'好', "hao3", Place::Alone, u"", u"", u"", u""},
    // The characters that have one reading standing alone: 都 dōu (首都, 都市 are words), 没 méi
    // (淹没, 没收 are words), 了 le (了解, 受不了 are words); 塞 sāi the verb (塞进, 塞住; 阻塞,
    // 边塞 are words, and 塞 in a foreign name stays sài).
    ContextRule{u'都', "dou1", Place::Alone, u"", u"", u"", u""},
    ContextRule{u'没', "mei2", Place::Alone, u"", u"", u"", u""},
    // 了 liǎo after that 得, what can be done (走得了吗, 做得了主); 得了冠军 stays le.
    ContextRule{u'了', "liao3", Place::AfterParticleDe, u"", u"吗|$|么|呢|这|那|多|主|啊", u"", u""},
    ContextRule{u'了', "le5", Place::Alone, u"", u"", u"", u""},
    ContextRule{u'塞', "sai1", Place::Alone, u"", u"进|住|入|满|到|给|在|上|车|着|了|得|不", u"", u""},
    // 倒: dǎo after a fall (摔倒, 刮倒 are words or fit here), dào "pour" before a drink or a
    // vessel (倒一杯水, 倒了一杯茶, 倒掉); 倒霉 is a word.
    ContextRule{u'倒', "dao3", Place::Alone, u"摔|跌|刮|推|吹|撞|绊|病|累|晕|滑|压|放|碰|踢|击|撂|打", u"", u"", u""},
    ContextRule{u'倒', "dao4", Place::Alone, u"", u"水|茶|酒|杯|一|掉|进|出|入|满|车|了一|给|上|回|退", u"", u""},
    // 着: zhuó before 装 where the split took 装有 (员工的着装有要求), zháo after 睡/找/猜 at the end
    // or before 了 (睡着了), else zhe after a verb (下着雨); 执着, 着装, 着急 are words.
    ContextRule{u'着', "zhuo2", Place::Alone, u"", u"装", u"", u""},
    // 着 zháo after what cannot or can reach it (睡不着, 用不着, 够得着); 看不着 too.
    ContextRule{u'着', "zhao2", Place::AloneOrLast, u"睡不|找不|用不|摸不|猜不|买不|借不|够不|见不|看不|睡得|找得|用得|够得|摸得|猜得|买得|借得",
                u"", u"", u""},
    ContextRule{u'着', "zhao2", Place::Alone, u"睡|找|猜|点|烧|够|摸|借|买|逮|抓|碰|见", u"了|$", u"", u""},
    ContextRule{u'着', "zhe5", Place::AloneAfterWord, u"", u"", u"", u""},
    // 把 before 手 and a verb is the object marker (把手擦干, 把手伸出来), not 把手 "handle".
    ContextRule{u'把', "ba3", Place::Anywhere, u"", u"手擦|手洗|手伸|手放|手举|手拿|手抬|手插|手搭|手背|手缩|手抽|手递|手给|手搓|手捂|手贴",
                u"", u""},
    // 还 huán at the end of a phrase or before what is given back (按时还, 还给, 还了钱); else the
    // model (mostly hái).
    ContextRule{u'还', "huan2", Place::Alone, u"", u"$|给|钱|债|款|清|了|回", u"", u""},
    // and after 没 what has not been given back (书还没还, 钱没还); 还没 before it is hái.
    ContextRule{u'还', "huan2", Place::Alone, u"没|没有", u"", u"", u"是|有|在|要|会|能"},
    // 数 the verb shǔ before what is counted or after who counts (数星星, 数一数, 数了三遍, 在数);
    // 数学, 数字 are words, 数百人, 其中数个 and 石数 shù.
    ContextRule{u'数', "shu3", Place::Alone, u"", u"一数|了|着|星|钱|过|不|清|到|完|一下|羊|人数", u"", u""},
    ContextRule{u'数', "shu3", Place::Alone, u"在|一|我|你|他|她|来|再|细|去|要|会|能|不|没|别|先|又|正|们", u"",
                u"", u"十|百|千|万|亿|学|字|据|量|码|额|值|以|个|次|日|年|月|名|种"},
    // 干 gān "dry" after drying or a degree word (擦干, 太干了); 干净 is a word, 我干了二十年 gàn.
    ContextRule{u'干', "gan1", Place::Alone, u"擦|晒|吹|烤|晾|烘|风|很|太|真|挺|有点|变|抹|拧|沥|烘", u"", u"", u""},
    // and what can or cannot be dried (衣服晾不干, 晒得干).
    ContextRule{u'干', "gan1", Place::Alone, u"擦不|晒不|吹不|烤不|晾不|烘不|拧不|擦得|晒得|吹得|烤得|晾得|烘得|拧得", u"", u"", u""},
    // 干 gān at the end after 已经 or 快 where what dries is named first (衣服已经干了, 快干了);
    // 这活我已经干了 has its doer before it and stays gàn.
    ContextRule{u'干', "gan1", Place::Alone, u"已经|快|还没|没", u"了$|$|透",
                u"我已经|你已经|他已经|她已经|们已经|活已经|事已经|都已经|快|我没|你没|他没|她没|们没|还没", u""},
    // 落 là "leave behind" after 把 what was left (把钥匙落在家里了, 把伞落下了); 树叶落在地上 has
    // no 把 and stays luò, and so does a look or a blow that lands (把目光落在他身上).
    ContextRule{u'落', "la4", Place::Alone, u"…把", u"在|下了|下$|家|车|了$",
                u"光|线|拳|脚|叶|花|雨|雪|泪|点|重心|心|锤|棒|刀|眼|视线|注意力", u""},
    // and where what one leaves behind is named before it (我的手机落在出租车上了, 钥匙落家里了);
    // leaves and rain that fall (树叶落在地上) stay luò.
    ContextRule{u'落', "la4", Place::Alone, u"手机|钥匙|钱包|伞|包|书|东西|作业|衣服|外套|帽子|眼镜|证|卡|电脑|充电器|本子|水杯",
                u"在|下了|家|车|了$", u"", u""},
    // 扎 zā "tie up" before how it is tied (把头发扎了起来, 扎成马尾, 扎紧); 扎针, 扎了一下手 stay zhā.
    ContextRule{u'扎', "za1", Place::Alone, u"", u"了起|起来|成|辫|马尾|个辫|个马尾|紧|好了|上了|一个辫", u"", u""},
    // 朝阳 the morning sun zhāo before what it does (朝阳从东方升起, 朝阳照在脸上); 朝阳区 stays
    // cháo.
    ContextRule{u'朝', "zhao1", Place::Anywhere, u"", u"阳从|阳升|阳照|阳初|阳洒|阳映|阳般|阳冉|阳下的|阳里",
                u"", u""},
    // 累 standing alone is lèi "tired" (累得不行, 太累了); 积累, 累计 lěi and 累赘 léi are words,
    // and so is the written lěi "repeatedly" before a time or a rise (累年, 累迁).
    ContextRule{u'累', "lei4", Place::Alone, u"", u"", u"",
                u"年|月|日|世|代|朝|次|迁|转|升|官|加|增|进|积|计|犯|战|功|赘|卵"},
    // 缝: fèng the gap after its measure word or where it opens (一道缝, 门缝 is a word, 有条缝),
    // féng the verb before what is sewn or how (缝好, 缝扣子, 缝了一针); 缝纫, 裂缝 are words.
    ContextRule{u'缝', "feng4", Place::Alone, u"道|条|个|一|有|点|丝|墙|门|石", u"", u"", u"好|上|补|起|衣|扣|被|针|进|成"},
    ContextRule{u'缝', "feng2", Place::Alone, u"", u"好|上|补|衣|扣|起|一|了|针|被|进|成|几|个|得|完", u"", u""},
    // 结 jiē "bear" before fruit (树上结了很多果子); 结果, 结婚 are words, 结了婚 stays jié.
    ContextRule{u'结', "jie1", Place::Anywhere, u"", u"果子|果实|了很多果|了不少果|了许多果|了果|满了果|出果|满果|籽|瓜", u"", u""},
    // 露 lòu in the spoken phrases of showing what was hidden (露了馅, 露一手, 露马脚); 露水, 暴露
    // are words.
    ContextRule{u'露', "lou4", Place::Alone, u"", u"馅|了馅|了底|底|富|一手|了一手|马脚|出马脚|怯|了怯", u"", u""},
    // 称 chèn "fit" after a degree word before what it fits (很称脚, 不称身); 称心 is a word, 很称职
    // too, and 称 the verb before a name stays chēng.
    ContextRule{u'称', "chen4", Place::Alone, kDegree, u"脚|身|手|体", u"", u""},
    // 冲 chòng "towards" before a person (冲着我, 冲我笑); 冲进, 冲咖啡 stay chōng.
    ContextRule{u'冲', "chong4", Place::Anywhere, u"", u"着|我|你|他|她|它|您|咱|大家|人|这|那", u"", u""},
    // 转 zhuàn "turn round" at the end of a phrase or before 圈 (地球绕着太阳转, 转了一圈, 转个不停);
    // 向左转, 转身, 转给 stay zhuǎn.
    // Turning without end is zhuàn even where the split took a word ending in 转 (风中|转个不停:
    // not 中转 "transfer").
    ContextRule{u'转', "zhuan4", Place::AloneOrLast, u"", u"个不停|了一圈|了几圈|来转去", u"", u""},
    ContextRule{u'转', "zhuan4", Place::AloneOrLast, u"",
                u"$|圈|个不停|了一圈|了几圈|了两圈|了半天|来转去|着|得", u"左|右|向|回|后|掉|好|扭|反|逆|倒|旋|运|流|周|公|自|打|中|外|内|婉|辗|移",
                u""},
    // 应 standing alone before what should be done is yīng "should" (本品应放在阴凉处, 应从楼梯撤离,
    // 应多喝水); 应该, 应当, 答应, 反应, 应用 are words, and 应 "answer" after who answers or before
    // an invitation stays yìng.
    ContextRule{u'应', "ying1", Place::Alone, u"", u"", u"必|响|呼|答|相|回|照|反|供|适|顺|感",
                u"邀|聘|征|召|声|战|运|试|考|付|急|酬|变|允|承|和|接|届"},
    // and before where one should go from, where the table took 应从 "comply" (应从楼梯撤离).
    ContextRule{u'应', "ying1", Place::Anywhere, u"", u"从", u"必|响|呼|答|相|回|照|反|供|适|顺|感", u""},
    // 长 zhǎng before the 长 it grows to (头发长长了: zhǎng cháng), and that second 长 cháng; 长长的
    // stays cháng cháng. 长 cháng before a stretch of time or way (长时间, 长距离).
    ContextRule{u'长', "zhang3", Place::Anywhere, u"", u"长了", u"", u""},
    ContextRule{u'长', "chang2", Place::Anywhere, u"长", u"了", u"", u""},
    // and both of 长长的 (把长长的头发扎起来), the length said twice.
    ContextRule{u'长', "chang2", Place::Alone, u"长", u"的|地", u"", u""},
    ContextRule{u'长', "chang2", Place::Anywhere, u"", u"时间|距离|时段|篇|句子|途", u"", u""},
    // the second 数 of 数了数 and 数一数 is the verb as well (数了数口袋里的硬币).
    ContextRule{u'数', "shu3", Place::Anywhere, u"数了|数一", u"", u"", u""},
    // 藏 the verb cáng before where or how it is hidden (藏在心里, 藏起来, 藏好了); 西藏, 宝藏 are
    // words (zàng).
    ContextRule{u'藏', "cang2", Place::Alone, u"", u"在|起|着|了|好|进|到|住|得|不", u"西|宝|矿|道|经|库|青", u""},
    // 少 standing alone is shǎo (比往年少了三成, 少放点盐); 少年, 少女, 少爷 are words (shào).
    ContextRule{u'少', "shao3", Place::Alone, u"", u"", u"", u"年|女|爷|妇|将|校|尉|帅|林|壮"},
    // 背 the verb bēi before what is carried or where to (背着一个大包, 背起书包, 背上行李, 背回家);
    // 背后, 后背 are words, and 背着手, 背着他 "behind his back" stay bèi.
    ContextRule{u'背', "bei1", Place::Alone, u"",
                u"着一|着个|着大|着小|着包|着书包|着行李|着孩子|着柴|着背包|着沉|着重|着篓|着筐|起|上行李|上书包|上背包|"
                u"上包|上孩子|上柴|包|书包|行李|孩子|不动|得动|到|回|在身上|在肩上|在背上",
                u"", u""},
    // and where the table took 背着 as a word, which the row splits; the 着 after a carrying verb
    // is then the particle.
    ContextRule{u'背', "bei1", Place::Anywhere, u"",
                u"着一|着个|着大|着小|着包|着书包|着行李|着孩子|着柴|着背包|着沉|着重|着篓|着筐", u"", u""},
    ContextRule{u'着', "zhe5", Place::Alone, u"背|扛|抱|提|牵|举|拎|挑|端|捧", u"", u"", u""},
    // 和 huó "knead" where flour and water are worked (和面, 面和好了, 把面粉和水和在一起); 和平,
    // 暖和 are words, and 我和面包店 (和|面包) stays hé.
    ContextRule{u'和', "huo2", Place::Alone, u"", u"面$|面了|面团|面时|在一起|匀了|匀$", u"", u""},
    ContextRule{u'和', "huo2", Place::Anywhere, u"面|粉|泥", u"好|匀|成", u"", u""},
    // 划 huá "row" before a boat or an oar (划着小船, 划桨); 计划, 划分 are words.
    ContextRule{u'划', "hua2", Place::Alone, u"", u"着小|着船|着木|着独|着皮|船|桨|小船|龙舟", u"", u""},
    // 结 jiē the tree that bears (树上结满了桃子); 结了冰, 结了婚 stay jié.
    ContextRule{u'结', "jie1", Place::Anywhere, u"树上|枝头|枝上|树", u"满|了|出", u"", u"了婚|了冰|满了冰|出了冰|冰"},
    // 地 the particle after a measure counted over (一颗一颗地放进去, 一步步地走); 一块地 the land stays dì.
    ContextRule{u'地', "de5", Place::AfterCountedOver, u"", u"", u"", u""},
    // 长 cháng after a degree word or between 又 and 又 (又黑又长, 很长); 又长高了 grew (above).
    ContextRule{u'长', "chang2", Place::Alone, u"又|很|太|真|挺|这么|那么|多|最|更|比较|特别|非常|有点|有些|越来越|较|不|够", u"",
                u"", u"大|高|胖|矮|壮|出|满|成|个|胡|歪|齐|肉|牙|新|了|得|着|起|进"},
    // 切 standing alone is qiē "cut" (姜切成片, 切一下); 一切, 亲切, 密切, 切实 are words (qiè). 削
    // standing alone is xiāo "peel" (削了皮); 削弱, 剥削 are words (xuē).
    ContextRule{u'切', "qie1", Place::Alone, u"", u"", u"一|亲|密|确|迫|急|恳|贴|真|关|热|悲|凄|深|痛", u"记|勿|忌|莫|不可"},
    ContextRule{u'削', "xiao1", Place::Alone, u"", u"", u"剥|瘦|刻|侵", u"弱|减|去权|职|发为"},
    // One-character verbs before what they do or where to: the verb's reading (铺了一层 pū, 撒上葱花
    // sǎ, 钻进洞里 zuān, 钉在墙上 dìng, 扇了一下 shān, 担起责任 dān, 量一下体温 liáng, 待在家里
    // dāi); the nouns of the same characters are words (店铺, 电钻, 钉子, 扇子, 重担, 数量, 对待) or
    // follow a number or a demonstrative (一扇门), and 撒谎, 撒娇 are sā.
    ContextRule{u'铺', "pu1", Place::Alone, u"", u"了|着|上|在|满|好|成|开|一|到|得|平|床|路|地", u"店|当|商|床|饭|肉", u""},
    ContextRule{u'撒', "sa3", Place::Alone, u"", u"上|在|了|点|些|一|满|进|到|得|入|下|落|盐|糖",
                u"网|把网", u"了谎|了个谎|了一个谎|一个谎|谎|娇|野|手|欢|气|腿|网|尿|开"},
    ContextRule{u'钻', "zuan1", Place::Alone, u"", u"进|出|了|过|到|入|在|下|上|来|去|空|洞|山", u"电|金|风|手|牙", u""},
    ContextRule{u'钉', "ding4", Place::Alone, u"", u"上|在|了|好|住|牢|进|到|一|扣", u"铁|螺|图|一|颗|根|个|枚|把", u""},
    ContextRule{u'扇', "shan1", Place::Alone, u"", u"了|着|风|一下|他|她|我|你|起|耳|扇|灭|走",
                u"一|两|几|这|那|每|哪|三|四|五|六|七|八|九|十|某|半|门|窗|电|折|团|蒲", u""},
    ContextRule{u'担', "dan1", Place::Alone, u"", u"起|着|了|心|水|负|当|任|责|风", u"重|扁|挑|一|两|几|百|千|万|斤", u""},
    ContextRule{u'量', "liang2", Place::Alone, u"", u"了|一|体温|血压|身高|尺寸|好|量|过|完|下|出|得|长|宽",
                u"数|产|重|质|容|大|少|适|饭|酒|能|力|音|流|含|剂|分|雨|销|用|总|变|热|电|光|定|限|存|批|的|测|水|车|运|工",
                u"一下子"},
    ContextRule{u'待', "dai1", Place::Alone, u"", u"在|了|着|会|一会|多|几|过|上|下来|不住|得住|家", u"", u""},
    // 发 fà the hair of its kind standing alone (剪了个短发, 一头长发披在肩上, 满头白发的老人); the
    // words of hair are the table's (头发, 理发, 卷发), and 发 fā the verb after them stays.
    ContextRule{u'发', "fa4", Place::Alone, u"短|长|白|黑|金|秀|烫|染|银|鬓|黄|棕|红|灰|乌|满头", u"$|的|女|男|披|垂|飘|在|齐|及",
                u"", u""},
    // 散 sǎn what comes loose (头发散了, 鞋带散开了); a crowd that disperses (人群散了) stays sàn.
    ContextRule{u'散', "san3", Place::Alone, u"头发|辫子|鞋带|绳子|发髻|马尾|包装|书页|螺丝", u"了|开|掉", u"", u""},
    // 剥 bāo "peel" before what is peeled or how (剥掉壳, 剥橘子, 剥开); 剥削, 剥夺 are words (bō).
    ContextRule{u'剥', "bao1", Place::Anywhere, u"",
                u"掉|皮|壳|开|了|好|下|一|个|橘子|桔子|香蕉|鸡蛋|花生|蒜|玉米|毛豆|虾|完", u"", u"削|夺|落|离|蚀|啄"},
    // 炸 zhá "deep-fry" in the kitchen (把鱼放进油锅里炸, 炸至金黄, 炸一下); 爆炸 is a word, and
    // what blows up (气球炸了, 把桥炸了) stays zhà.
    ContextRule{u'炸', "zha2", Place::Alone, u"…油|…锅|放进去|下去|进去|入", u"", u"", u""},
    ContextRule{u'炸', "zha2", Place::Alone, u"", u"至|一下|成|好|熟|透|鱼|鸡|肉|虾|丸子|糕|薯|酱|串|金黄|两面|油条|花生|排骨|带鱼", u"", u""},
    // 教 standing alone is jiāo "teach" (教徒弟做木工活, 教他游泳); 教室, 教育, 请教, 宗教 are words.
    ContextRule{u'教', "jiao1", Place::Alone, u"", u"", u"请|指|领|求|受|宗|佛|道|任|助|传|执|管|调|家",
                u"室|育|师|授|材|练|堂|会|导|训|皇|派|案|规|条|主|士|养|务|学"},
    // 将 standing alone is jiāng (请将电池放好, 将于明天开通); a general is a word or after its rank
    // (大将, 名将, 老将 jiàng).
    ContextRule{u'将', "jiang1", Place::Alone, u"",
                u"", u"大|主|名|猛|老|武|干|上|中|少|女|宿|良|神|虎|败|降|点|遣|拜|封|战|强|骁|爱|副|守|裨|兵|元|悍|勇|选",
                u"领|军|士|帅|官|校|相|门|才|令"},
    // 处 the verb chǔ after 被 or before how one is dealt with or where one stands (被处以罚款, 处在
    // 困难时期); a place stays chù (放在阴凉处, 何处).
    ContextRule{u'处', "chu3", Place::Alone, u"被|依法|予以|从严|从重|从轻|严肃", u"", u"", u""},
    ContextRule{u'处', "chu3", Place::Alone, u"", u"以|在|于|理|得|不来|好关系", u"此|各|何|别|深|远|近|高|低|该|住|去|到|一", u""},
    // 假 jià the leave taken (请了三天假, 放过假, 休一周假) where the split parted it from its verb; 真假,
    // 造假 stay jiǎ.
    ContextRule{u'假', "jia4", Place::Alone, u"…请|…放|…休|…度", u"$|了|吗|吧|呢|啊|条|单",
                u"真|是|作|造|弄|装|说|打|虚|掺|售", u""},
};

bool isRuleCharacter(char16_t c)
{
    static const std::bitset<65536> set = [] {
        std::bitset<65536> s;
        for (const ContextRule &r : kRules)
            s.set(r.ch);
        return s;
    }();
    return set.test(c);
}

// Calls f with each alternative of a '|' list; stops when it returns true.
template<class F>
bool anyOf(std::u16string_view list, F f)
{
    while (!list.empty()) {
        const size_t bar = list.find(u'|');
        if (f(list.substr(0, bar)))
            return true;
        if (bar == std::u16string_view::npos)
            break;
        list.remove_prefix(bar + 1);
    }
    return false;
}

bool endsBefore(std::span<const Syllable> phrase, size_t k, std::u16string_view list)
{
    return anyOf(list, [&](std::u16string_view text) {
        if (text == u"^")
            return k == 0;
        if (!text.empty() && text.front() == u'…') {
            // "…把": 把 anywhere before the character in the phrase.
            text.remove_prefix(1);
            for (size_t start = 0; start + text.size() <= k; ++start) {
                size_t i = 0;
                while (i < text.size() && phrase[start + i].ch == text[i])
                    ++i;
                if (!text.empty() && i == text.size())
                    return true;
            }
            return false;
        }
        if (text.empty() || text.size() > k)
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (phrase[k - text.size() + i].ch != text[i])
                return false;
        }
        return true;
    });
}

bool beginsAfter(std::span<const Syllable> phrase, size_t k, std::u16string_view list)
{
    return anyOf(list, [&](std::u16string_view text) {
        const bool atEnd = !text.empty() && text.back() == u'$';
        if (atEnd)
            text.remove_suffix(1);
        if (k + 1 + text.size() > phrase.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (phrase[k + 1 + i].ch != text[i])
                return false;
        }
        return !atEnd || k + 1 + text.size() == phrase.size();
    });
}

// The length of the word that ends right before k.
size_t wordBefore(std::span<const Syllable> phrase, size_t k)
{
    size_t n = 0;
    while (n < k) {
        ++n;
        if (phrase[k - n].wordStart)
            break;
    }
    return n;
}

bool placeFits(std::span<const Syllable> phrase, size_t k, Place place)
{
    const Syllable &y = phrase[k];
    switch (place) {
    case Place::Alone:
        return y.wordStart && y.wordEnd;
    case Place::AloneOrLast:
        return y.wordEnd;
    case Place::AloneAfterWord:
        return y.wordStart && y.wordEnd && wordBefore(phrase, k) >= 2;
    case Place::FirstAfterDoubled:
        return y.wordStart && k >= 2 && phrase[k - 1].ch == phrase[k - 2].ch;
    case Place::FirstAfterWord:
        return y.wordStart && !y.wordEnd && wordBefore(phrase, k) >= 2;
    case Place::FirstAfterChar:
        return y.wordStart && !y.wordEnd && k >= 1 && wordBefore(phrase, k) == 1;
    case Place::AfterParticleDe:
        return k >= 1 && phrase[k - 1].ch == u'得' && phrase[k - 1].tone == '5' && phrase[k - 1].wordStart;
    case Place::AloneAfterChar:
        return y.wordStart && y.wordEnd && k >= 1 && wordBefore(phrase, k) == 1;
    case Place::AfterCountedOver:
        return y.wordStart && y.wordEnd
            && ((k >= 4 && phrase[k - 4].ch == u'一' && phrase[k - 2].ch == u'一' && phrase[k - 3].ch == phrase[k - 1].ch)
                || (k >= 3 && phrase[k - 3].ch == u'一' && phrase[k - 2].ch == phrase[k - 1].ch));
    case Place::Anywhere:
        return true;
    }
    return false;
}

bool fits(std::span<const Syllable> phrase, size_t k, const ContextRule &r)
{
    return placeFits(phrase, k, r.place) && (r.before.empty() || endsBefore(phrase, k, r.before))
        && (r.after.empty() || beginsAfter(phrase, k, r.after)) && !endsBefore(phrase, k, r.notBefore)
        && !beginsAfter(phrase, k, r.notAfter);
}

} // namespace

void applyContextRules(std::span<Syllable> phrase, const PolyphoneModel *model)
{
    for (size_t k = 0; k < phrase.size(); ++k) {
        Syllable &y = phrase[k];
        if (y.fixed || !isRuleCharacter(y.ch))
            continue;
        for (const ContextRule &r : kRules) {
            if (r.ch != y.ch || !fits(phrase, k, r))
                continue;
            y.tone = r.pinyin.back();
            // A character the engine says so by itself, alone, is left to it: the engine's text
            // stays characters where it can.
            const int p = model ? model->polyphone(y.ch) : -1;
            const bool engineSays = p >= 0 && model->engineReading(p) >= 0
                && model->reading(p, model->engineReading(p)) == r.pinyin;
            if (y.speakPinyin || !engineSays || !y.wordEnd || !y.wordStart) {
                y.pinyin = r.pinyin;
                y.speakPinyin = true;
            }
            if (!y.wordEnd) {
                // The row splits the word the table saw here (地上 in 高兴地上学): the rest of it is
                // read as its characters are.
                y.wordEnd = true;
                for (size_t j = k + 1; j < phrase.size(); ++j) {
                    Syllable &rest = phrase[j];
                    rest.wordStart = j == k + 1 || rest.wordStart;
                    if (rest.fixed)
                        break;
                    rest.pinyin = {};
                    rest.speakPinyin = false;
                    rest.tone = rest.ownTone;
                    if (rest.wordEnd)
                        break;
                }
            }
            break;
        }
    }
}

} // namespace velmora::readings
