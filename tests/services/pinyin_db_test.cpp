/*
 * Tests PinyinInitials on each backend that LANXU_BACKENDS instantiates. PinyinInitials turns each
 * Chinese character into an upper-case initial and passes other characters through. Characters
 * outside the level-one ranges take their initial from the JP of their BM_JP row, and a missing
 * row or an empty JP drops the character. Answers are cached per connection.
 */
#include "services/pinyin_db.h"
#include "base/gbk_codec.h"
#include "support/backend_fixture.h"

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

class PinyinFromDatabase : public BackendTest {};

int gbkCode(const QString& ch)
{
    const QByteArray b = toGbk(ch, std::nullopt);
    // Packs the two GBK bytes high byte first, so bytes h and l give h*256+l; any other encoded
    // length gives -1.
    return b.size() == 2 ? (static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]) : -1;
}

TEST_P(PinyinFromDatabase, CharactersOutsideTheLevelOneRangesComeFromTheTable)
{
    // 迅 and 逊 lie in the gap 53641..53688 between X and Y, 亍 and 鼯 in level 2.
    ASSERT_GE(gbkCode("迅"), 53641);
    ASSERT_LE(gbkCode("逊"), 53688);
    ASSERT_GT(gbkCode("亍"), 55289);

    EXPECT_EQ(PinyinInitials("可口可乐 500ml").toStdString(), "KKKL 500ml");
    EXPECT_EQ(PinyinInitials("迅达 逊色").toStdString(), "XD XS");
    // Letters keep their case, so Ab stays Ab.
    EXPECT_EQ(PinyinInitials("亍鼯Ab").toStdString(), "CWAb");
    // GBK characters outside GB2312, common in names.
    EXPECT_EQ(PinyinInitials("张喆 王堃 朱镕基 李珺 周旻").toStdString(), "ZZ WK ZRJ LJ ZM");
}

TEST_P(PinyinFromDatabase, CharacterWithoutARowOrWithAnEmptyOneIsDropped)
{
    db().execute("DELETE FROM BM_JP WHERE MC = ?", {"驯"});
    db().execute("UPDATE BM_JP SET JP = '' WHERE MC = ?", {"逊"});
    EXPECT_EQ(PinyinInitials("驯逊迅").toStdString(), "X");
}

TEST_P(PinyinFromDatabase, QuotesInTheTextAreHarmless)
{
    EXPECT_EQ(PinyinInitials("可'乐").toStdString(), "K'L");
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM BM_JP").toInt(), 3000);
}

TEST_P(PinyinFromDatabase, TheTableIsReadOncePerConnection)
{
    EXPECT_EQ(PinyinInitials("迅", db()).toStdString(), "X");
    db().execute("DELETE FROM BM_JP WHERE MC = ?", {"迅"});
    // The row is gone, but the first lookup already cached the answer for db().
    EXPECT_EQ(PinyinInitials("迅", db()).toStdString(), "X") << "answered from the cache";
    auto other = connect();
    EXPECT_EQ(PinyinInitials("迅", *other).toStdString(), "") << "another connection reads its own answers";
}

TEST_P(PinyinFromDatabase, WithoutAConnectionOnlyTheLevelOneTableIsUsed)
{
    AppContext empty;
    // setApp returns the context it replaced, and the old context is restored after the check so
    // later tests keep their connection.
    AppContext* mine = setApp(&empty);
    EXPECT_EQ(PinyinInitials("迅可口").toStdString(), "KK");
    setApp(mine);
}

LANXU_BACKENDS(PinyinFromDatabase);

}  // namespace
