/*
 * Owns the main and barcode connections and the login state, and keeps the pointer that app()
 * hands out, falling back to one static instance.
 */
#include "session/app_context.h"

namespace lanxu {

AppContext::AppContext()
{
    // Field names start out quoted with square brackets.
    login_.FieldQuoteOpen = QStringLiteral("[");
    login_.FieldQuoteClose = QStringLiteral("]");
}

AppContext::~AppContext() = default;

db::Database& AppContext::db()
{
    if (!db_)
        throw db::DbError(QStringLiteral("数据库未连接"));
    return *db_;
}

void AppContext::setDb(std::unique_ptr<db::Database> db)
{
    // The old connection is closed before it is replaced, so passing nullptr only closes it.
    if (db_)
        db_->close();
    db_ = std::move(db);
}

std::unique_ptr<db::Database> AppContext::takeDb()
{
    return std::move(db_);
}

void AppContext::setBarcodeDb(std::unique_ptr<db::Database> db)
{
    if (barcodeDb_)
        barcodeDb_->close();
    barcodeDb_ = std::move(db);
}

namespace {
AppContext*& current()
{
    static AppContext* ctx = nullptr;
    return ctx;
}
}  // namespace

AppContext& app()
{
    // The static default is used whenever no context is installed, including after
    // setApp(nullptr).
    if (!current()) {
        static AppContext defaultContext;
        current() = &defaultContext;
    }
    return *current();
}

AppContext* setApp(AppContext* replacement)
{
    AppContext* old = current();
    current() = replacement;
    return old;
}

}  // namespace lanxu
