/*
 * Test fixture that builds a migrated database on the chosen backend, hands it to the application
 * context, and lets tests insert sales lines and show them in a data grid. SetUp must run before
 * addLine or openLines, because both reach the database through the context. openLines must run
 * before cell or centre, which read the grid. The fixture owns the record set, its model and the
 * grid, and frees them before taking the database back out of the context. Subclasses override
 * backend to pick another engine.
 */
#pragma once
// A migrated SQLite database installed as the main connection, with sales lines to show.

#include "session/app_context.h"
#include "base/decimal.h"
#include "db/migrations.h"
#include "db/recordset_model.h"
#include "ui/grid/data_grid.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lanxu::test {

class GridFixture : public ::testing::Test {
protected:
    virtual Backend backend() const { return Backend::SQLite; }
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(backend());
        env = openBackend(backend());
        db::migrate(*env.db);
        // The context takes ownership here, so env.db is empty afterwards and db() is the only way
        // to reach the connection.
        app().setDb(std::move(env.db));
    }
    void TearDown() override
    {
        // The grid points at the model and the model at the record set, so they are freed in that
        // order, before the database they read from.
        grid.reset();
        model.reset();
        rs.reset();
        if (app().hasDb())
            app().takeDb();
    }
    db::Database& db() { return app().db(); }

    void addLine(int djxh, const QString& spbm, const QString& spmc, const char* sl, const char* je,
                 const char* jj = "0")
    {
        // Every line gets the same ID; lines are told apart by DJXH, which openLines sorts on. For
        // example, djxh 1 shows above djxh 2.
        db().execute(QStringLiteral("INSERT INTO XSD_MX (ID, DJXH, SPBM, SPMC, SL, JE, JJ) VALUES (?,?,?,?,?,?,?)"),
                     {QStringLiteral("XSD0001"), djxh, spbm, spmc, dec(sl), dec(je), dec(jj)});
    }
    // Opens the lines in a grid of the given columns, shown at 600 x 300.
    void openLines(std::vector<grid::GridColumn> columns)
    {
        rs = std::make_unique<db::RecordSet>(db());
        rs->open(QStringLiteral("XSD_MX"), QStringLiteral("SELECT * FROM XSD_MX ORDER BY DJXH"));
        model = std::make_unique<db::RecordSetModel>(rs.get());
        grid = std::make_unique<grid::DataGrid>();
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->setModel(model.get());
        grid->setColumns(std::move(columns));
        grid->resize(600, 300);
        grid->show();
        // Lets the show and resize take effect so that visualRect in centre returns the laid-out
        // cell positions.
        QApplication::processEvents();
    }
    // Indexes the grid's own model rather than the record set model, so column numbers follow the
    // columns given to openLines.
    QModelIndex cell(int row, int column) const { return grid->gridModel()->index(row, column); }
    QPoint centre(int row, int column) const { return grid->view()->visualRect(cell(row, column)).center(); }

    BackendDb env;
    RecordingUi ui;
    std::unique_ptr<db::RecordSet> rs;
    std::unique_ptr<db::RecordSetModel> model;
    std::unique_ptr<grid::DataGrid> grid;
};

inline grid::GridColumn col(const char* field, const QString& title, int width = 80)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    return c;
}

}  // namespace lanxu::test
