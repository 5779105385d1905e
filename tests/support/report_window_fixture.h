#pragma once
// The fixture of the report windows over the movement ledger: the ledger tests' parties, and
// operator "001" seeing every warehouse (other right "16") with the default warehouse "01".

#include "support/document_builder.h"

#include <QComboBox>
#include <QWidget>

namespace lanxu::test {

class LedgerWindowTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        grantOtherRights("QX-16,");
        login().DefaultWarehouse = "01";
    }

    // Chooses the entry of a window's look-up box by its key ("DBLookupComboboxEh_CK": the
    // warehouse).
    static void choose(QWidget& w, const char* box, const QString& key)
    {
        auto* b = w.findChild<QComboBox*>(QLatin1String(box));
        ASSERT_NE(b, nullptr) << box;
        b->setCurrentIndex(b->findData(key));
        ASSERT_GE(b->currentIndex(), 0) << key.toStdString();
    }
};

}  // namespace lanxu::test
