/*
 * Maps each master-data menu item to a factory that builds its window under the owner the table
 * passes in, and installs the two goods hooks that document windows call: the picture viewer and
 * the quick new-goods dialog. windowOf<Window>() produces such a factory for any window type whose
 * constructor takes just the owner.
 */
#include "app/masterdata_commands.h"

#include "ui/shell/commands.h"
#include "masterdata/code_table_windows.h"
#include "masterdata/company_window.h"
#include "masterdata/goods_picture_window.h"
#include "masterdata/goods_window.h"
#include "masterdata/member_levels.h"
#include "masterdata/members_window.h"
#include "masterdata/quick_new_goods.h"
#include "services/goods_windows.h"
#include "session/app_context.h"

#include <QApplication>

namespace lanxu {

namespace {

// The returned lambda captures nothing, so it fits only window types built from the owner alone;
// windows that also need the database, as in the messaging and report registrations, get their own
// lambdas.
template <typename Window>
WindowFactory windowOf()
{
    return [](QWidget* owner) -> QWidget* { return new Window(owner); };
}

}  // namespace

void registerMasterDataWindows(CommandTable& table)
{
    using namespace masterdata;
    table.registerWindow(QStringLiteral("CD_YG"), windowOf<TBM_YG>());
    table.registerWindow(QStringLiteral("N5"), windowOf<TBMCK>());
    table.registerWindow(QStringLiteral("CD_GHS"), windowOf<TBM_GHS>());
    table.registerWindow(QStringLiteral("CD_SPLB"), windowOf<TBM_SPLB>());
    table.registerWindow(QStringLiteral("CD_TX"), windowOf<TBM_TXLB>());
    table.registerWindow(QStringLiteral("CD_TXMX"), windowOf<TBM_TX>());
    table.registerWindow(QStringLiteral("CD_SZXM"), windowOf<TBMXM>());
    table.registerWindow(QStringLiteral("CD_SP"), windowOf<TFormSP>());
    table.registerWindow(QStringLiteral("CD_KHJB"), windowOf<TBM_KHJB>());
    table.registerWindow(QStringLiteral("CD_GSXX"), windowOf<TBM_GSXX>());
    table.registerWindow(QStringLiteral("CD_KH"), windowOf<TBM_KH>());
}

void installGoodsWindows()
{
    // The viewer is parented to whatever window is active when a picture is asked for, not to a
    // fixed owner; that can be null when no window of the application is active.
    setGoodsPictureViewer([](const QString& code) { masterdata::TBM_TP::showFor(QApplication::activeWindow(), code); });
    // The hand-back is moved on to the dialog, so the opener keeps no copy, and the database is
    // read from app() at each opening rather than captured when the hook is installed.
    setQuickGoodsOpener([](QWidget* owner, QuickGoodsHandBack handBack) -> QWidget* {
        return masterdata::TNEWBM_SP::open(owner, app().db(), std::move(handBack));
    });
}

}  // namespace lanxu
