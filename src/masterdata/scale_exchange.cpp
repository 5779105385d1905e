/*
 * Moves goods to an electronic scale's SQLite database. scaleRowsOf turns the rows shown in a
 * record-set model into ScaleRow values and checks each one against the scale's limits.
 * ScaleDatabase opens the file that scaleDatabaseFile names under a connection of its own. There,
 * clear empties t_base_merchandise and import writes the rows in one transaction. scaleRowsOf
 * checks every row before returning any, so a refused row surfaces before the scale file is
 * touched when rows are converted first.
 */
#include "masterdata/scale_exchange.h"

#include "base/program_folder.h"
#include "base/settings.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace lanxu::masterdata {

namespace {

constexpr int NameLength = 60;
constexpr int CodeLength = 7;

// Wraps a Qt SQL error with what was being done, joined by a full-width colon.
std::runtime_error failure(const QString& what, const QSqlError& e)
{
    return std::runtime_error((what + QStringLiteral("：") + e.text()).toStdString());
}

int wholeNumber(const QString& text, const QString& what)
{
    bool ok = false;
    // Any text that toInt rejects, including one too large for int, is refused with the text
    // quoted.
    const int value = text.toInt(&ok);
    if (!ok)
        throw ScaleRowError(QStringLiteral("%1“%2”不是电子秤能接受的整数").arg(what, text).toStdString());
    return value;
}

}  // namespace

QString scaleDatabaseFile()
{
    const QString path = settings::read(settings::DZC::sjdz, QStringLiteral("F"));
    // The default "F" read back means no path was set, and the scale file is then taken from the
    // program folder.
    if (path == QLatin1String("F"))
        return programPath(QStringLiteral("DHsyAscale/mscale.db"));
    return path;
}

std::vector<ScaleRow> scaleRowsOf(const db::RecordSetModel& shown, const QString& label)
{
    const db::RecordSet& list = *shown.recordSet();
    std::vector<ScaleRow> rows;
    for (int r = 0; r < shown.rowCount(); ++r) {
        const int row = shown.sourceRow(r);
        // The list ends at the first row whose BM is blank; rows after it are not read.
        if (list.text(row, u"BM").trimmed().isEmpty())
            break;
        const QString barcode = list.text(row, u"TXM").trimmed();
        // This first pass looks only for empty barcodes, so EmptyBarcode is thrown before any
        // other row error, even one on an earlier row.
        if (barcode.isEmpty())
            throw EmptyBarcode();
    }
    for (int r = 0; r < shown.rowCount(); ++r) {
        const int row = shown.sourceRow(r);
        if (list.text(row, u"BM").trimmed().isEmpty())
            break;
        ScaleRow s;
        s.code = list.text(row, u"TXM").trimmed();
        // The barcode is both the PLU number and the code: "0012345" gives plu 12345 and code
        // "0012345". A barcode too large for int is refused here, before the length check.
        s.plu = wholeNumber(s.code, QStringLiteral("条形码"));
        if (s.code.size() > CodeLength)
            throw ScaleRowError(QStringLiteral("条形码“%1”超过电子秤条形码的%2位").arg(s.code).arg(CodeLength).toStdString());
        s.name = list.text(row, u"MC").trimmed();
        // size() counts UTF-16 units, so a name of 60 Chinese characters still passes.
        if (s.name.size() > NameLength)
            throw ScaleRowError(QStringLiteral("商品名称“%1”超过%2个字").arg(s.name).arg(NameLength).toStdString());
        if (list.value(row, u"LSJ").isNull())
            throw ScaleRowError(QStringLiteral("商品“%1”没有零售价").arg(list.text(row, u"BM")).toStdString());
        s.price = list.decimal(row, u"LSJ").toDouble();
        // The label prefix is the same for every row; an empty prefix means no label, which import
        // writes as NULL.
        if (const QString prefix = label.trimmed(); !prefix.isEmpty()) {
            bool ok = false;
            s.label = prefix.toInt(&ok);
            if (!ok)
                throw ScaleRowError(
                    QStringLiteral("“电子称设置”中的“条码标志”“%1”不是整数，电子秤不能接受；请在“电子称设置”中改为整数或清空后再导入")
                        .arg(prefix)
                        .toStdString());
        }
        rows.push_back(std::move(s));
    }
    return rows;
}

ScaleDatabase::ScaleDatabase(const QString& file)
{
    // The static counter gives each instance its own connection name (scale-0, scale-1 and so on),
    // so two open scale databases never share a connection.
    static QAtomicInt counter;
    name_ = QStringLiteral("scale-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    // Waits up to 5000 ms on a locked file instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        // The error is copied out and the local handle released before removeDatabase, so the
        // connection is no longer in use when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw failure(QStringLiteral("无法打开电子秤数据库"), e);
    }
}

ScaleDatabase::~ScaleDatabase()
{
    {
        // The inner scope ends this handle copy before removeDatabase, as in the constructor.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase ScaleDatabase::handle() const
{
    // Passing false returns the connection without trying to open it.
    return QSqlDatabase::database(name_, false);
}

void ScaleDatabase::clear()
{
    QSqlQuery q(handle());
    // Deletes every merchandise row, outside any transaction.
    if (!q.exec(QStringLiteral("delete from t_base_merchandise")))
        throw failure(QStringLiteral("清空电子秤商品失败"), q.lastError());
}

void ScaleDatabase::import(const std::vector<ScaleRow>& rows)
{
    QSqlDatabase db = handle();
    if (!db.transaction())
        throw failure(QStringLiteral("无法开始事务"), db.lastError());
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral(
        "insert into t_base_merchandise (mplu_no, mname1, mcode, mprice, madv5) values (?, ?, ?, ?, ?)"));
    // Stops at the first failing statement; after a failed prepare, no row is tried.
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        const ScaleRow& r = rows[i];
        q.addBindValue(r.plu);
        q.addBindValue(r.name);
        q.addBindValue(r.code);
        q.addBindValue(r.price);
        q.addBindValue(r.label ? QVariant(*r.label) : QVariant());
        ok = q.exec();
    }
    if (!ok || !db.commit()) {
        // Takes the failing statement's error when a row failed, and the commit's error otherwise.
        const QSqlError e = ok ? db.lastError() : q.lastError();
        // finish releases the statement before the rollback, which undoes every row written in
        // this call.
        q.finish();
        db.rollback();
        throw failure(QStringLiteral("写入电子秤商品失败"), e);
    }
}

}  // namespace lanxu::masterdata
