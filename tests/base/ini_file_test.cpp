#include "base/program_folder.h"
#include "base/ini_file.h"
#include "base/settings.h"
#include "support/child_process.h"
#include "support/recording_ui.h"
#include "support/text_file_cases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>

using namespace lanxu;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        setProgramFolder(dir_.path());
    }
    void TearDown() override { setProgramFolder({}); }

    QString path() const { return QDir(dir_.path()).filePath(QStringLiteral("Default.ini")); }
    void writeBytes(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"dl", u"user", QStringLiteral("sa")), QStringLiteral("sa"));
    EXPECT_EQ(ini.readInteger(u"dl", u"cs", 0), 0);
    EXPECT_FALSE(ini.value(u"dl", u"user"));
    EXPECT_FALSE(QFile::exists(path()));

    ini.writeInteger(u"dl", u"cs", 1);
    EXPECT_EQ(bytes(), QByteArray("[dl]\ncs=1\n"));
    EXPECT_EQ(ini.readInteger(u"dl", u"cs", 0), 1);
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase)
{
    writeBytes("[DL]\r\nUser=abc\r\n[xsd]\r\nsrtxS=30\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"dl", u"user", {}), QStringLiteral("abc"));
    EXPECT_EQ(ini.readString(u"XSD", u"SRTXS", {}), QStringLiteral("30"));

    // Written through other spellings: the existing section and key are updated in place.
    ini.writeString(u"dl", u"USER", QStringLiteral("xyz"));
    ini.writeString(u"XSD", u"srtxs", QStringLiteral("7"));
    EXPECT_EQ(bytes(), QByteArray("[DL]\r\nUser=xyz\r\n[xsd]\r\nsrtxS=7\r\n"));
}

TEST_F(IniFileTest, WriteKeepsOrderCommentsAndUnknownKeys)
{
    writeBytes("; shop settings\n"
               "[dl]\n"
               "user=sa\n"
               "; kept comment\n"
               "unknown=1\n"
               "\n"
               "[xsd]\n"
               "yl=T\n"
               "OldKey = old value \n");
    IniFile ini(path());
    ini.writeString(u"xsd", u"yl", QStringLiteral("F"));
    ini.writeString(u"dl", u"bcmm", QStringLiteral("T"));     // new key in the first section
    ini.writeString(u"dc", u"tlj", QStringLiteral("/tmp/x"));  // new section at the end
    EXPECT_EQ(bytes(), QByteArray("; shop settings\n"
                                  "[dl]\n"
                                  "user=sa\n"
                                  "; kept comment\n"
                                  "unknown=1\n"
                                  "bcmm=T\n"
                                  "\n"
                                  "[xsd]\n"
                                  "yl=F\n"
                                  "OldKey = old value \n"
                                  "[dc]\n"
                                  "tlj=/tmp/x\n"));
    EXPECT_EQ(ini.readString(u"xsd", u"oldkey", {}), QStringLiteral("old value"));
}

TEST_F(IniFileTest, ValuesComeBackVerbatim)
{
    IniFile ini(path());
    const QString values[] = {
        QStringLiteral("2,5"),      QStringLiteral("\"quoted\""), QStringLiteral("a=b;c"),
        QStringLiteral("加权平均"), QStringLiteral("01:chr(27)+'p'+chr(7)"), QString(),
    };
    for (const QString& v : values) {
        ini.writeString(u"CZ", u"TM", v);
        const auto back = ini.value(u"CZ", u"TM");
        ASSERT_TRUE(back) << v.toStdString();
        EXPECT_EQ(*back, v);
    }
    // The file is UTF-8.
    ini.writeString(u"xsd", u"HSFS", QStringLiteral("加权平均"));
    EXPECT_TRUE(bytes().contains(QStringLiteral("HSFS=加权平均").toUtf8()));
}

const QByteArray Utf8Mark = "\xEF\xBB\xBF";

TEST_F(IniFileTest, OldGbkFileIsReadAndRewrittenAsUtf8)
{
    // [dxqf] GSMM=栖木软件 and [dl] user=岚序 in GBK, with Windows line endings.
    writeBytes("[dxqf]\r\nGSMM=\xC6\xDC\xC4\xBE\xC8\xED\xBC\xFE\r\n[dl]\r\nuser=\xE1\xB0\xD0\xF2\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"dxqf", u"GSMM", {}), QStringLiteral("栖木软件"));
    EXPECT_EQ(ini.readString(u"DL", u"user", {}), QStringLiteral("岚序"));

    ini.writeString(u"dl", u"cs", QStringLiteral("3"));
    EXPECT_EQ(bytes(), Utf8Mark + QStringLiteral("[dxqf]\r\nGSMM=栖木软件\r\n[dl]\r\nuser=岚序\r\ncs=3\r\n").toUtf8());
}

// What the program writes reads back unchanged in another process, however short its line: the
// values are written by a child process and read here, where nothing of that write is known. The
// owner's GBK file, whose bytes may be those of another UTF-8 text, still reads as GBK.
TEST_F(IniFileTest, AValueWrittenReadsBackUnchangedInAnotherProcess)
{
    const QString values[] = {
        QStringLiteral("温度°"), QStringLiteral("Ω"), QStringLiteral("§"), QStringLiteral("出"),
        QStringLiteral("D:\\导出\\备份"), QStringLiteral("José Müller"), QStringLiteral("魏强"),
        QStringLiteral("Caffè è buono"), QStringLiteral("π"), QStringLiteral("sa"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_EQ(test::runInChild([&] {
                      settings::write(settings::dl::user, value);
                      settings::write(settings::dc::tlj, value);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(settings::read(settings::dl::user, {}), value);
        EXPECT_EQ(settings::read(settings::dc::tlj, {}), value);
        // A write here keeps the value as it stands, and a reader of a copy of the file, which
        // shares nothing with the readers before, reads it as well.
        settings::write(settings::dl::cs, 1);
        EXPECT_TRUE(bytes().contains("\nuser=" + value.toUtf8() + "\n"));
        const QString copy = QDir(dir_.path()).filePath(QStringLiteral("copy.ini"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path(), copy));
        EXPECT_EQ(IniFile(copy).value(u"dl", u"user"), value);
        EXPECT_EQ(IniFile(copy).value(u"dc", u"tlj"), value);
    }

    // The owner's GBK file: "娓╁害掳" in GBK is the bytes of "温度°" in UTF-8.
    writeBytes("[dl]\r\nuser=" + toGbk(u"娓╁害掳") + "\r\n[dxqf]\r\nGSMM=" + toGbk(u"栖木软件") + "\r\n");
    EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("娓╁害掳"));
    EXPECT_EQ(settings::read(settings::dxqf::GSMM, {}), QStringLiteral("栖木软件"));
    settings::write(settings::dl::cs, 2);
    EXPECT_EQ(bytes(), Utf8Mark + QStringLiteral("[dl]\r\nuser=娓╁害掳\r\ncs=2\r\n[dxqf]\r\nGSMM=栖木软件\r\n").toUtf8());
}

// The file the program wrote is UTF-8 under the mark; a line the owner then added with a GBK tool
// reads as GBK, as a line of a file without the mark does, and keeps its bytes through every write
// that does not change it; a write of its key replaces it.
TEST_F(IniFileTest, AnOwnersGbkLineInAMarkedFileReadsAsGbkAndKeepsItsBytes)
{
    const QString instruction = QStringLiteral("老板的指令 D:\\导出");
    const QByteArray gbkLines = "tcqx3=" + toGbk(instruction) + "\r\nGXXH=" + toGbk(u"张三（老会员）") + "\r\n";
    settings::write(settings::dl::user, QStringLiteral("魏强"));
    ASSERT_TRUE(bytes().startsWith(Utf8Mark));
    writeBytes(bytes() + "[xsd]\r\n" + gbkLines);
    EXPECT_EQ(settings::read(settings::xsd::tcqx3), instruction);
    EXPECT_EQ(settings::read(settings::xsd::GXXH), QStringLiteral("张三（老会员）"));

    // The same value written back, another key, and a write in another process.
    settings::write(settings::xsd::tcqx3, instruction);
    settings::write(settings::xsd::NOFKC, QStringLiteral("T"));
    ASSERT_EQ(test::runInChild([] {
                  settings::write(settings::dl::cs, 2);
                  return settings::read(settings::xsd::tcqx3) == QStringLiteral("老板的指令 D:\\导出") ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(bytes().startsWith(Utf8Mark));
    EXPECT_TRUE(bytes().contains("\n" + gbkLines)) << bytes().toHex(' ').toStdString();
    EXPECT_EQ(IniFile(path()).value(u"xsd", u"tcqx3"), instruction);
    EXPECT_EQ(settings::readInt(settings::dl::cs, 0), 2);
    EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("魏强"));

    settings::write(settings::xsd::tcqx3, QStringLiteral("新指令"));
    EXPECT_TRUE(bytes().contains(QStringLiteral("tcqx3=新指令\r\n").toUtf8()));
    EXPECT_TRUE(bytes().contains("\nGXXH=" + toGbk(u"张三（老会员）") + "\r\n"));
    EXPECT_EQ(settings::read(settings::xsd::tcqx3), QStringLiteral("新指令"));
}

// A line the program wrote and that lost the last byte of its only Chinese character reads as
// missing and keeps its bytes, in this process and in the next, through every later write.
TEST_F(IniFileTest, ALineCutInsideACharacterKeepsItsBytes)
{
    for (const QString& folder : {QStringLiteral("D:\\出"), QStringLiteral("/导出目录"), QStringLiteral("Zoë")}) {
        SCOPED_TRACE(folder.toStdString());
        QFile::remove(path());
        settings::write(settings::dl::user, QStringLiteral("sa"));
        settings::write(settings::dc::tlj, folder);
        const QByteArray line = "tlj=" + folder.toUtf8() + "\n";
        const QByteArray cutLine = line.chopped(2) + "\n";
        QByteArray cut = bytes();
        ASSERT_TRUE(cut.contains(line));
        cut.replace(line, cutLine);
        writeBytes(cut);

        EXPECT_EQ(IniFile(path()).value(u"dc", u"tlj"), std::nullopt);
        EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("sa"));
        settings::write(settings::dl::cs, 1);
        EXPECT_TRUE(bytes().contains("\n" + cutLine)) << bytes().toHex(' ').toStdString();
        ASSERT_EQ(test::runInChild([] {
                      settings::write(settings::dl::cs, 2);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(IniFile(path()).value(u"dc", u"tlj"), std::nullopt);
        EXPECT_EQ(settings::readInt(settings::dl::cs, 0), 2);
        EXPECT_TRUE(bytes().contains("\n" + cutLine)) << bytes().toHex(' ').toStdString();
    }
}

// Each line reads as it was written, whatever the others hold. A line that cannot be read reads as
// missing and keeps its bytes through the login's next write, which stores no U+FFFD; a write of
// its own key replaces it.
TEST_F(IniFileTest, EachLineReadsAsItWasWritten)
{
    const QByteArray head = QStringLiteral("[dc]\r\ntlj=/导出目录\r\n[dl]\r\nuser=").toUtf8();
    for (const test::TextFileCase& c : test::textFileCases()) {
        SCOPED_TRACE(c.name);
        writeBytes(head + c.bytes);  // the last line without its line break, as a cut file ends
        EXPECT_EQ(settings::read(settings::dc::tlj, {}), QStringLiteral("/导出目录"));
        EXPECT_EQ(IniFile(path()).value(u"dl", u"user"), c.text);

        settings::write(settings::dl::cs, 1);
        const QByteArray written = bytes();
        EXPECT_FALSE(written.contains("\xEF\xBF\xBD"));
        if (c.text)
            EXPECT_EQ(written, Utf8Mark + head + c.text->toUtf8() + "\r\ncs=1\r\n");
        else
            EXPECT_EQ(written, Utf8Mark + head + c.bytes + "\r\ncs=1\r\n");
        EXPECT_EQ(settings::read(settings::dc::tlj, {}), QStringLiteral("/导出目录"));
        EXPECT_EQ(IniFile(path()).value(u"dl", u"user"), c.text);

        settings::write(settings::dl::user, QStringLiteral("魏强"));
        EXPECT_EQ(bytes(), Utf8Mark + head + QStringLiteral("魏强\r\ncs=1\r\n").toUtf8());
    }
}

TEST_F(IniFileTest, ReadIntegerFallsBackOnNonNumbers)
{
    writeBytes("[dl]\na=12\nb= 7 \nc=-3\nd=abc\ne=\nf=12abc\ng=99999999999\n");
    IniFile ini(path());
    const struct {
        const char16_t* key;
        int expected;
    } cases[] = {{u"a", 12}, {u"b", 7}, {u"c", -3}, {u"d", 5}, {u"e", 5}, {u"f", 5}, {u"g", 5}, {u"missing", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInteger(u"dl", c.key, 5), c.expected) << QString::fromUtf16(c.key).toStdString();
}

TEST_F(IniFileTest, RejectsWhatCannotBeStoredOnOneLine)
{
    writeBytes("[dxqf]\nT_SRLR=生日快乐\n");
    const QByteArray before = bytes();
    IniFile ini(path());
    EXPECT_THROW(ini.writeString(u"dxqf", u"T_SRLR", QStringLiteral("第一行\r\n第二行")), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"dxqf", u"a=b", QStringLiteral("x")), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"a]b", u"k", QStringLiteral("x")), std::invalid_argument);
    EXPECT_EQ(bytes(), before);
}

TEST_F(IniFileTest, SettingsKeysAndReaderDefaults)
{
    // tlj missing: the reader's default "a"; present but empty: the empty text.
    EXPECT_EQ(settings::read(settings::dc::tlj, QStringLiteral("a")), QStringLiteral("a"));
    settings::write(settings::dc::tlj, QString());
    EXPECT_EQ(settings::read(settings::dc::tlj, QStringLiteral("a")), QString());

    // Flags test for "T" exactly; a missing flag takes the reader's default.
    EXPECT_TRUE(settings::flag(settings::dl::bcmm, true));
    EXPECT_FALSE(settings::flag(settings::dl::bcmm, false));
    writeBytes("[XSD]\nnofkc=t\nYL=T\n");
    EXPECT_FALSE(settings::flag(settings::xsd::NOFKC, true));
    EXPECT_TRUE(settings::flag(settings::xsd::yl, false));
    settings::writeFlag(settings::xsd::NOFKC, true);
    EXPECT_EQ(bytes(), QByteArray("[XSD]\nnofkc=T\nYL=T\n"));

    settings::write(settings::dl::cs, settings::readInt(settings::dl::cs, 0) + 1);
    settings::write(settings::dl::cs, settings::readInt(settings::dl::cs, 0) + 1);
    EXPECT_EQ(settings::readInt(settings::dl::cs, 0), 2);
}

// The file is parsed once and kept; whatever another program does to it is read at the next read,
// also when it keeps the file's size and happens in the same moment, or sets its time back.
TEST_F(IniFileTest, AnotherProgramsChangeIsReadAtTheNextRead)
{
    // Dates the file an hour back, as a file written long before the program started.
    const auto age = [this] {
        const std::time_t hourAgo = std::time(nullptr) - 3600;
        const struct timespec times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);
    };
    const auto replaceByRename = [this](const QByteArray& text) {
        const QString other = path() + QStringLiteral(".new");
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()), 0);
    };
    struct Case {
        const char* what;
        bool settled;  // the file is old when first read
        std::function<void()> change;
        const char* expected;  // [dl] user afterwards, nullptr for missing
    };
    const std::vector<Case> cases = {
        {"rewritten in place at once, same size", false, [&] { writeBytes("[dl]\nuser=bb\n"); }, "bb"},
        {"an old file rewritten in place, same size", true, [&] { writeBytes("[dl]\nuser=bb\n"); }, "bb"},
        {"an old file rewritten and dated back", true,
         [&] {
             writeBytes("[dl]\nuser=bb\n");
             age();
         },
         "bb"},
        {"an old file replaced by another one", true, [&] { replaceByRename("[dl]\nuser=cc\n"); }, "cc"},
        {"an old file removed", true, [&] { ASSERT_TRUE(QFile::remove(path())); }, nullptr},
    };
    IniFile ini(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("[dl]\nuser=aa\n");
        if (c.settled)
            age();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(ini.value(u"dl", u"user"), std::optional<QString>(QStringLiteral("aa")));
        c.change();
        EXPECT_EQ(ini.value(u"dl", u"user"),
                  c.expected ? std::optional<QString>(QString::fromLatin1(c.expected)) : std::nullopt);
        // A write of this process goes on from what the other program left.
        ini.writeString(u"dl", u"cs", QStringLiteral("1"));
        EXPECT_EQ(bytes(), c.expected ? QByteArray("[dl]\nuser=") + c.expected + "\ncs=1\n" : QByteArray("[dl]\ncs=1\n"));
        EXPECT_EQ(ini.value(u"dl", u"cs"), std::optional<QString>(QStringLiteral("1")));
        QFile::remove(path());
    }
    // A file that appears after a read found none.
    EXPECT_EQ(ini.value(u"dl", u"user"), std::nullopt);
    writeBytes("[dl]\nuser=dd\n");
    EXPECT_EQ(ini.value(u"dl", u"user"), std::optional<QString>(QStringLiteral("dd")));
}

// Two names for one file (another IniFile, the settings routines) read and write one content.
TEST_F(IniFileTest, EveryReaderSeesTheLastWrite)
{
    writeBytes("[DL]\r\nuser=abc\r\n; note\r\n[xsd]\r\nyl=T\r\n");
    IniFile first(path());
    IniFile second(path());
    EXPECT_EQ(first.readString(u"dl", u"user", {}), QStringLiteral("abc"));
    second.writeStrings({{QStringLiteral("dl"), QStringLiteral("user"), QStringLiteral("xyz")},
                         {QStringLiteral("xsd"), QStringLiteral("NOFKC"), QStringLiteral("T")},
                         {QStringLiteral("dc"), QStringLiteral("tlj"), QStringLiteral("a")}});
    EXPECT_EQ(first.readString(u"dl", u"user", {}), QStringLiteral("xyz"));
    EXPECT_TRUE(settings::flag(settings::xsd::NOFKC, false));
    settings::write(settings::dl::user, QStringLiteral("sa"));
    EXPECT_EQ(second.readString(u"DL", u"USER", {}), QStringLiteral("sa"));
    EXPECT_EQ(bytes(), QByteArray("[DL]\r\nuser=sa\r\n; note\r\n[xsd]\r\nyl=T\r\nNOFKC=T\r\n[dc]\r\ntlj=a\r\n"));
}

// A write replaces the file through a file of the owner's alone, and the file stays so: it holds
// the sealed passwords and the server settings. An existing file that others could read becomes
// the owner's alone at the next write.
TEST_F(IniFileTest, AWriteMakesTheFileTheOwnersAlone)
{
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    settings::write(settings::dl::user, QStringLiteral("sa"));
    EXPECT_EQ(QFileInfo(path()).permissions(), ownerOnly);
    const QFile::Permissions shared = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    for (const QFile::Permissions mode : {shared, ownerOnly | QFile::ReadOther}) {
        ASSERT_TRUE(QFile::setPermissions(path(), mode));
        settings::write(settings::dl::user, QStringLiteral("zs"));
        EXPECT_EQ(QFileInfo(path()).permissions(), ownerOnly);
        EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("zs"));
    }
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Default.ini")});
}

// A file that cannot be written says so in Chinese, the system's reason on one more line, and the
// value read stays the one on the disk.
TEST_F(IniFileTest, AFailedWriteSaysWhatToDo)
{
    ASSERT_TRUE(QDir().mkdir(path()));  // a folder where the file belongs
    try {
        settings::write(settings::dl::user, QStringLiteral("sa"));
        FAIL() << "wrote";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("无法保存配置文件“%1”").arg(path()))) << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间"))) << e.what();
        EXPECT_EQ(text.count(QLatin1Char('\n')), 1) << e.what();
    }
    EXPECT_EQ(settings::read(settings::dl::user, QStringLiteral("dflt")), QStringLiteral("dflt"));
}

// A write the owner asked for that fails throws every time; a write he did not ask for says the
// first failure of a run after what was lost, and nothing after it.
TEST_F(IniFileTest, AskedWritesFailEveryTimeUnaskedOnesAreSaidOnceARun)
{
    ASSERT_TRUE(QDir().mkdir(path()));  // a folder where the file belongs
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(settings::write(settings::xsd::NOFKC, QStringLiteral("T")), std::runtime_error);
    test::RecordingUi ui;
    for (int i = 0; i < 3; ++i)
        settings::remember([] { settings::write(settings::dl::cs, 1); }, QStringLiteral("登录名称没有保存。"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("登录名称没有保存。\n无法保存配置文件“%1”").arg(path())))
        << ui.shown[0].text.toStdString();
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("注意"));
    EXPECT_THROW(settings::write(settings::xsd::NOFKC, QStringLiteral("T")), std::runtime_error);
    // Mended: the next write, asked or not, is made.
    ASSERT_TRUE(QDir().rmdir(path()));
    settings::remember([] { settings::write(settings::dl::cs, 4); });
    EXPECT_EQ(settings::readInt(settings::dl::cs, 0), 4);
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(IniFileTest, SecretsGoThroughTheGivenSealAndOpen)
{
    const auto seal = [](const QString& plain) { return QStringLiteral("sealed:") + plain; };
    const auto open = [](const QString& stored) -> std::optional<QString> {
        if (!stored.startsWith(QStringLiteral("sealed:")))
            return std::nullopt;
        return stored.mid(7);
    };
    EXPECT_EQ(settings::readSecret(settings::kc::mm, QStringLiteral("dflt"), open), QStringLiteral("dflt"));
    settings::writeSecret(settings::kc::mm, QStringLiteral("pw"), seal);
    EXPECT_EQ(settings::read(settings::kc::mm, {}), QStringLiteral("sealed:pw"));
    EXPECT_EQ(settings::readSecret(settings::kc::mm, QStringLiteral("dflt"), open), QStringLiteral("pw"));
    // A value that cannot be opened gives the default; an empty value stays empty.
    settings::write(settings::kc::mm, QStringLiteral("garbage"));
    EXPECT_EQ(settings::readSecret(settings::kc::mm, QStringLiteral("dflt"), open), QStringLiteral("dflt"));
    settings::writeSecret(settings::kc::mm, QString(), seal);
    EXPECT_EQ(settings::readSecret(settings::kc::mm, QStringLiteral("dflt"), open), QString());
}

}  // namespace
