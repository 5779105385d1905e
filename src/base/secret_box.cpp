/*
 * Seals short strings with libsodium's secretbox under a 32-byte key kept in its own file. The
 * constructor creates the key file when missing and then reads it; existing() only reads;
 * replacingDamaged() first moves a wrong-sized file aside. seal() writes "enc1:" and the base64 of
 * a random nonce, the authentication tag and the ciphertext; open() reverses those steps and
 * returns nothing at the first mismatch. Key bytes are wiped after reading them from the file and
 * when a box is destroyed.
 */
#include "base/secret_box.h"

#include "base/file_io.h"
#include "base/sodium_init.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lanxu::security {

namespace {

// Ties the header's literal 32 to libsodium's key size.
static_assert(SecretBox::KeyBytes == crypto_secretbox_KEYBYTES);

const QLatin1String kPrefix("enc1:");
// Decoding in open() uses the same options, so a value sealed here decodes exactly.
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Must run right after the failing call, before anything else can change errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// What failed and what to do; the system's reason ("No space left on device") on the next line.
QString keyFileFailure(const QString& what, const QString& path, const QString& reason)
{
    return what.arg(path) +
           QStringLiteral("。请释放磁盘空间，并检查文件夹“%1”的写入权限后再试。").arg(QFileInfo(path).absolutePath()) +
           QLatin1Char('\n') + reason;
}

// Writes a new key to a private temporary file and links it into place, so that the key file
// is never seen half written or with wider permissions, and a key made at the same moment by
// another process wins without being overwritten. False when the file already exists.
bool createKeyFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("无法创建密钥文件夹“%1”").arg(folder));
    QByteArray tmpName;
    // The temporary's name comes back in tmpName, which the failure paths and the link below use.
    const int fd = createTemporaryBeside(path, tmpName);
    if (fd < 0)
        fail(keyFileFailure(QStringLiteral("无法创建密钥文件“%1”"), path, systemError()));
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    // The mode is set before the key is written, so its bytes never sit in a file readable by
    // others; fsync makes the linked file hold the key after a crash. The chain stops at the first
    // failing step, leaving that step's errno.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key, sizeof key)
        && ::fsync(fd) == 0;
    // The key is wiped before any exit; the caller reads it back from the file.
    sodium_memzero(key, sizeof key);
    // Captured before close(), which may change errno.
    const QString writeError = systemError();
    ::close(fd);
    if (!written) {
        ::unlink(tmpName.constData());
        fail(keyFileFailure(QStringLiteral("无法写入密钥文件“%1”"), path, writeError));
    }
    // link(), unlike rename(), fails with EEXIST instead of replacing an existing file, so a key
    // another process linked first is kept and this one is dropped.
    const int linked = ::link(tmpName.constData(), QFile::encodeName(path).constData());
    const int linkErrno = errno;
    ::unlink(tmpName.constData());
    if (linked == 0)
        return true;
    if (linkErrno == EEXIST)
        return false;
    // Restored so systemError() reports link's failure and not one from unlink.
    errno = linkErrno;
    fail(keyFileFailure(QStringLiteral("无法创建密钥文件“%1”"), path, systemError()));
}

}  // namespace

bool SecretBox::readKey(const QString& keyFile, std::array<unsigned char, KeyBytes>& key, QString* problem)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("无法读取密钥文件“%1”：%2").arg(keyFile, file.errorString());
        return false;
    }
    // Asking for one byte more than a key shows an oversized file: a 33-byte file yields 33 bytes
    // and is refused, a 32-byte file yields exactly the key.
    QByteArray bytes = file.read(KeyBytes + 1);
    const bool ok = bytes.size() == KeyBytes;
    if (ok)
        std::memcpy(key.data(), bytes.constData(), KeyBytes);
    else if (problem)
        *problem = QStringLiteral("密钥文件“%1”已损坏（应为 %2 字节，实际为 %3 字节），"
                                  "已加密保存的密码无法读出。")
                       .arg(keyFile)
                       .arg(KeyBytes)
                       .arg(file.size());
    // The read buffer held key bytes, so it is wiped whether or not the read succeeded.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return ok;
}

SecretBox::SecretBox(const QString& keyFile)
{
    ensureSodium();
    // A file another process creates after this check ends in createKeyFile's EEXIST case; its
    // result is ignored because the file at 'keyFile' is read next either way.
    if (!QFileInfo::exists(keyFile))
        createKeyFile(keyFile);
    QString problem;
    if (!readKey(keyFile, key_, &problem))
        fail(problem);
}

std::optional<SecretBox> SecretBox::existing(const QString& keyFile)
{
    ensureSodium();
    // The private constructor leaves the key zeroed; the box is returned only when readKey filled
    // it.
    SecretBox box;
    if (!readKey(keyFile, box.key_, nullptr))
        return std::nullopt;
    return box;
}

SecretBox SecretBox::replacingDamaged(const QString& keyFile)
{
    ensureSodium();
    const QFileInfo info(keyFile);
    // Only an existing file of the wrong size is set aside; a missing file is created by the
    // constructor, and a right-sized one is used as it is.
    if (info.isFile() && info.size() != KeyBytes) {
        // Set aside rather than deleted, so the bytes can still be looked at.
        const QString aside = keyFile + QStringLiteral(".damaged");
        // An earlier ".damaged" copy is removed so that the rename can succeed.
        QFile::remove(aside);
        if (!QFile::rename(keyFile, aside))
            fail(QStringLiteral("无法替换已损坏的密钥文件“%1”").arg(keyFile));
    }
    // With the damaged file moved away, the constructor creates a new key.
    return SecretBox(keyFile);
}

SecretBox::~SecretBox()
{
    sodium_memzero(key_.data(), key_.size());
}

QString SecretBox::seal(const QString& plain) const
{
    const QByteArray message = plain.toUtf8();
    // The buffer holds the nonce, then the tag and ciphertext written by crypto_secretbox_easy; a
    // 5-byte UTF-8 text gives 24 + 16 + 5 = 45 bytes.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A new random nonce for each call, so sealing the same text twice gives different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key_.data());
    return kPrefix + QString::fromLatin1(box.toBase64(kBase64));
}

std::optional<QString> SecretBox::open(const QString& sealed) const
{
    if (!isSealed(sealed))
        return std::nullopt;
    // AbortOnBase64DecodingErrors makes a character outside the alphabet fail the decoding instead
    // of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kPrefix.size()).toLatin1(),
                                                        kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& box = *decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold a nonce and a tag; the check also keeps the message length
    // below from going negative.
    if (box.size() < overhead)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - overhead, '\0');
    // Fails on a wrong key or any altered byte, and then nothing is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, key_.data())
        != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

bool SecretBox::isSealed(const QString& text)
{
    // Checks the prefix only; open() rejects a damaged remainder.
    return text.startsWith(kPrefix);
}

}  // namespace lanxu::security
