#pragma once
// The fixture of the goods document window tests on both databases: the purchase shop for
// operator 001 with its other rights, the goods match chooser answered by the test, the windows
// kept until the test ends and the helpers that drive them.

#include "base/decimal.h"
#include "support/backend_fixture.h"
#include "support/document_windows.h"
#include "support/purchase_shop.h"
#include "support/test_env.h"
#include "ui/documents/goods_match_dialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <memory>
#include <vector>

namespace lanxu::test {

class DocumentWindowTest : public BackendTest {
protected:
    // BackendTest's set-up, then the purchase shop with 'rights' for operator 001 (also the
    // login's other rights when 'loginRights') and the match chooser. False when the backend is
    // skipped.
    bool setUpShop(const char* rights, bool loginRights)
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return false;
        addPurchaseShop(db(), login(), rights);
        if (loginRights)
            login().OtherRights = QString::fromLatin1(rights);
        previousMatch_ = setMatchChooser([this](const std::vector<QVariantMap>& rows) {
            offered = int(rows.size());
            return matchAnswer;
        });
        chooserSet_ = true;
        return true;
    }
    void TearDown() override
    {
        if (chooserSet_)
            setMatchChooser(previousMatch_);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }

    template <typename W>
    W* open()
    {
        return openDocumentWindow<W>(windows);
    }
    static void click(QWidget* w, const char* name) { clickButton(w, name); }
    static QLineEdit* edit(QWidget* w, const char* name) { return lineEdit(w, name); }
    static void enter(QWidget* w, const char* text) { enterGoods(w, text); }
    // The stored document 'number' of a table pair ("RKD": RKD_ZB, RKD_MX) as "code name | goods
    // of the lines", the party's code and name read from 'partyColumns' ("GHSBM, GHSMC").
    QString storedPartyAndGoods(const QString& table, const char* partyColumns, const QString& number)
    {
        QSqlQuery h = db().exec(QStringLiteral("SELECT %1 FROM %2_ZB WHERE ID = ?").arg(QLatin1String(partyColumns), table),
                                {number});
        QString out = h.next() ? h.value(0).toString() + " " + h.value(1).toString() : QStringLiteral("missing");
        h.finish();
        out += " |";
        QSqlQuery l = db().exec(QStringLiteral("SELECT SPBM FROM %1_MX WHERE ID = ? ORDER BY DJXH").arg(table), {number});
        while (l.next())
            out += " " + l.value(0).toString();
        return out;
    }

    TempProgramFolder folder;
    std::vector<std::unique_ptr<QWidget>> windows;
    // How many rows the match chooser was offered last, and the row it answers (-1: none).
    int offered = 0;
    int matchAnswer = -1;

private:
    MatchChooser previousMatch_;
    bool chooserSet_ = false;
};

}  // namespace lanxu::test
