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
