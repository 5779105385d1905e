/*
 * Wraps a database in a pinyin lookup that caches each answer by connection name and character in
 * one process-wide map guarded by a mutex. The overload taking a database routes PinyinInitials
 * through that lookup. The one without a database uses the main connection when there is one, and
 * otherwise runs with no lookup, so characters outside the level-1 table are dropped.
 */
#include "services/pinyin_db.h"

#include "session/app_context.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace lanxu {

namespace {

// Connection name -> character -> its answer (empty: no initial). Connection names are never
// reused, so a closed connection's entries cannot answer for another database.
struct PinyinCache {
    QMutex mutex;
    QHash<QString, QHash<QString, QString>> answers;
};

PinyinCache& cache()
{
    // A function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe.
    static PinyinCache c;
    return c;
}

}  // namespace

PinyinLookup databasePinyinLookup(db::Database& db)
{
    // The lambda holds a reference to db, not a copy, so it must not outlive the database.
    return [&db](const QString& character) -> QString {
        const QString connection = db.connectionName();
        PinyinCache& c = cache();
        {
            QMutexLocker lock(&c.mutex);
            const auto perConnection = c.answers.constFind(connection);
            if (perConnection != c.answers.constEnd()) {
                const auto hit = perConnection->constFind(character);
                if (hit != perConnection->constEnd())
                    return *hit;
            }
        }
        // The mutex is released before the query, so a slow read does not block other lookups. Two
        // threads missing the same character may both query, and the later insert writes the same
        // answer.
        const QVariant jp = db.scalar(QStringLiteral("SELECT JP FROM BM_JP WHERE MC = ?"), {character});
        // A missing row or a NULL JP gives the empty answer, which is cached too, so a character
        // without an initial is not queried again.
        const QString answer = jp.isNull() ? QString() : jp.toString().trimmed();
        QMutexLocker lock(&c.mutex);
        c.answers[connection].insert(character, answer);
        return answer;
    };
}

QString PinyinInitials(const QString& text, db::Database& db)
{
    return PinyinInitials(text, databasePinyinLookup(db));
}

QString PinyinInitials(const QString& text)
{
    if (!app().hasDb())
        return PinyinInitials(text, PinyinLookup());
    return PinyinInitials(text, app().db());
}

}  // namespace lanxu
