#pragma once
// A logged-in main window on a fresh SQLite database, with fake windows registered for a few
// menu items.

#include "session/app_context.h"
#include "db/database.h"
#include "db/migrations.h"
#include "ui/shell/child_window.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"
#include "ui/shell/picture_area.h"
#include "base/settings.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace lanxu::test {

class FakeChild : public ChildWindow {
public:
    FakeChild(QWidget* owner, const QString& name, const QString& caption, bool withTab = true)
        : ChildWindow(owner, name, caption, withTab)
    {
        resize(320, 200);
    }
};

// A child window that refuses to close (unsaved rows) while 'refuse' is set.
class RefusingChild : public FakeChild {
public:
    using FakeChild::FakeChild;
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
    }
};

// Frees the windows that closed themselves.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousApp_ = setApp(&ctx_);
        ctx_.setDb(db::Database::openSqlite(folder_.file(QStringLiteral("data/data.db"))));
        db::migrate(ctx_.db());
        settings::writeFlag(settings::dl::srtx, false);
    }

    void TearDown() override
    {
        form_.reset();
        flushDeletes();
        setApp(previousApp_);
    }

    void addEmployee(const QString& code, const QString& qx1, const QString& qx2, const QString& qx3,
                     const QString& qx4)
    {
        ctx_.db().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QX1, QX2, QX3, QX4) VALUES (?,?,?,?,?,?,?)"),
                          {code, QStringLiteral("员工") + code, QStringLiteral("u") + code, qx1, qx2, qx3, qx4});
    }

    // Registers a fake child window for an item and counts its creations.
    void registerChild(const QString& item, const QString& name, const QString& caption, bool withTab = true)
    {
        table_.registerWindow(item, [this, item, name, caption, withTab](QWidget* owner) {
            ++created_[item];
            return new FakeChild(owner, name, caption, withTab);
        });
    }

    // Creates and shows the main window after a login as 'operatorCode'.
    Tform1& openForm(const QString& operatorCode, bool show = true)
    {
        MainWindowStart start;
        start.login = [operatorCode](Tform1&) {
            app().login().OperatorCode = operatorCode;
            app().login().OperatorName = QStringLiteral("测试员");
            return true;
        };
        form_ = std::make_unique<Tform1>(start, table_);
        if (show)
            form_->show();
        return *form_;
    }

    // Clicks the menu item and returns the window it opened, checking its objectName; nullptr
    // (the failure recorded) when the item or its window is missing.
    static QWidget* openItemWindow(Tform1& form, const char* item, const char* window)
    {
        if (!form.clickItem(QLatin1String(item))) {
            ADD_FAILURE() << "no menu item " << item;
            return nullptr;
        }
        QWidget* w = form.openWindow(QLatin1String(item));
        if (!w) {
            ADD_FAILURE() << "no window opened by " << item;
            return nullptr;
        }
        EXPECT_EQ(w->objectName(), QLatin1String(window)) << item;
        return w;
    }

    bool enabled(const QString& item) const
    {
        QAction* a = form_->menuItem(item);
        return a && a->isEnabled();
    }

    RecordingUi ui_;
    TempProgramFolder folder_;
    AppContext ctx_;
    AppContext* previousApp_ = nullptr;
    CommandTable table_;
    QHash<QString, int> created_;
    std::unique_ptr<Tform1> form_;
};

}  // namespace lanxu::test
