#include "base/secret_box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

namespace lanxu::security {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SecretBoxTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString keyFile() const { return dir.filePath(QStringLiteral("data/.key")); }
};

TEST_F(SecretBoxTest, SealsAndOpensWithTheInstallationKey)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(QFile::exists(keyFile()));
    const SecretBox box(keyFile());  // creates data/ and the key

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, SecretBox::KeyBytes);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden)
                    == QStringList{QStringLiteral(".key")});  // no temporary file left

    const QString plain = QStringLiteral("服务器密码 p@ss=word/中文");
    const QString sealed = box.seal(plain);
    EXPECT_TRUE(SecretBox::isSealed(sealed));
    EXPECT_TRUE(sealed.startsWith(QLatin1String("enc1:")));
    EXPECT_FALSE(sealed.contains(QStringLiteral("p@ss")));
    for (const QChar c : sealed.mid(5))  // safe as an INI value
        EXPECT_TRUE(c.isLetterOrNumber() || c == u'-' || c == u'_') << sealed.toStdString();
    EXPECT_NE(box.seal(plain), sealed);  // a new nonce each time
    EXPECT_EQ(box.open(sealed), plain);
    EXPECT_EQ(box.open(box.seal(QString())), QString());
    EXPECT_FALSE(SecretBox::isSealed(plain));
    EXPECT_EQ(box.open(plain), std::nullopt);

    // A second instance (the next start of the program) uses the same key.
    const QByteArray key = readAll(keyFile());
    const SecretBox again(keyFile());
    EXPECT_EQ(again.open(sealed), plain);
    EXPECT_EQ(readAll(keyFile()), key);
}

TEST_F(SecretBoxTest, DamagedValueOrOtherKeyGivesNothing)
{
    const SecretBox box(keyFile());
    const QString sealed = box.seal(QStringLiteral("记住的密码"));

    QString flipped = sealed;
    const int at = flipped.size() - 3;
    flipped[at] = flipped[at] == u'A' ? u'B' : u'A';
    EXPECT_EQ(box.open(flipped), std::nullopt);
    EXPECT_EQ(box.open(sealed.left(sealed.size() - 1)), std::nullopt);
    EXPECT_EQ(box.open(sealed.left(20)), std::nullopt);
    EXPECT_EQ(box.open(QStringLiteral("enc1:")), std::nullopt);
    EXPECT_EQ(box.open(QStringLiteral("enc1:!!not base64!!")), std::nullopt);
    EXPECT_EQ(box.open(sealed + QStringLiteral("中")), std::nullopt);

    const SecretBox other(dir.filePath(QStringLiteral("other.key")));
    EXPECT_EQ(other.open(sealed), std::nullopt);
    EXPECT_EQ(box.open(sealed), QStringLiteral("记住的密码"));
}

TEST_F(SecretBoxTest, DamagedKeyFileIsReported)
{
    for (const QByteArray& content : {QByteArray(), QByteArray(31, 'k'), QByteArray(33, 'k')}) {
        const QString path = dir.filePath(QStringLiteral("bad%1.key").arg(content.size()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            SecretBox box(path);
            ADD_FAILURE() << "no error for a key file of " << content.size() << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
        EXPECT_EQ(readAll(path), content);  // left as it is
    }
}

// Makes a key where no byte can be written (a file size limit of 0 fails the write as a full disk
// does) and ends the process: 0 when the failure is one Chinese sentence that says what to do and
// one line of reason. (Nothing can be printed: the limit holds for the captured output too.)
[[noreturn]] void makeKeyOnAFullDisk(const QString& keyFile)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none {};
    setrlimit(RLIMIT_FSIZE, &none);
    try {
        SecretBox box(keyFile);
    } catch (const std::runtime_error& e) {
        const QStringList lines = QString::fromUtf8(e.what()).split(QLatin1Char('\n'));
        std::exit(lines.size() == 2 && lines[0].startsWith(QStringLiteral("无法写入密钥文件“%1”").arg(keyFile)) &&
                          lines[0].contains(QStringLiteral("请释放磁盘空间"))
                      ? 0
                      : 1);
    }
    std::exit(2);
}

// In a process of its own, since the limit is the process's.
TEST_F(SecretBoxTest, AKeyThatCannotBeWrittenSaysWhatToDo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(makeKeyOnAFullDisk(keyFile()), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(keyFile()));
}

}  // namespace
}  // namespace lanxu::security
