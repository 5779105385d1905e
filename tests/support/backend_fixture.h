#pragma once
// The fixture of every test that needs a database: a migrated database on SQLite or PostgreSQL
// (skipped when no test server is configured), installed as the main connection of a private
// data module with operator "001", and a recording operator interface. Use it with TEST_P and
// LANXU_BACKENDS(Suite); derive from it to add rows.

#include "session/app_context.h"
#include "session/rights.h"
#include "db/database.h"
#include "base/decimal.h"
#include "db/migrations.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <memory>

namespace lanxu::test {

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(GetParam());
        env = openBackend(GetParam());
        db::migrate(*env.db);
        ctx = std::make_unique<AppContext>();
        ctx->login().OperatorCode = QStringLiteral("001");
        ctx->setDb(env.connectAgain());
        previous = setApp(ctx.get());
        installed = true;
        // No test sees the rights an earlier one loaded.
        rights() = RightsService();
    }
    void TearDown() override
    {
        if (installed)
            setApp(previous);
        ctx.reset();
    }

    db::Database& db() { return ctx->db(); }
    LoginState& login() { return ctx->login(); }
    // Another connection to the same database.
    std::unique_ptr<db::Database> connect() const { return env.connectAgain(); }

    static QVariant dec(const char* text) { return lanxu::test::dec(text); }
    static Decimal d(const char* text) { return Decimal::fromString(QString::fromLatin1(text)); }

    RecordingUi ui;
    BackendDb env;
    std::unique_ptr<AppContext> ctx;
    AppContext* previous = nullptr;
    bool installed = false;
};

// Gives operator "001" (no menu restriction) these other rights ("QX-10,16,") in every copy the
// program reads them from: the login state, the row of the menu rights and, when a database is
// open, the employee row.
inline void grantOtherRights(const QString& qxqt)
{
    const QString qx[4];
    const QString code = QStringLiteral("001");
    rights().setFromRow(code, true, qx, qxqt);
    app().login().OtherRights = qxqt;
    if (!app().hasDb())
        return;
    db::Database& db = app().db();
    if (db.execute(QStringLiteral("UPDATE BM_YG SET QXQT=? WHERE BM=?"), {qxqt, code}) == 0)
        db.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES (?, ?, ?)"), {code, code, qxqt});
}

inline std::string backendParamName(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

}  // namespace lanxu::test

#define LANXU_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                            \
                             ::testing::Values(::lanxu::test::Backend::SQLite,                           \
                                               ::lanxu::test::Backend::PostgreSQL),                      \
                             ::lanxu::test::backendParamName)
