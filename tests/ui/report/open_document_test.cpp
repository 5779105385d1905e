/*
 * Checks that reports::openDocumentWindow opens the window registered for a menu item and puts a
 * document number into that window's named line edit. The created_ counter shows whether the
 * factory ran. This lets the tests tell a disabled item, which creates nothing, from an already
 * open window, which still receives the number.
 */
#include "ui/report/report_window.h"
#include "ui/shell/main_window_fixture.h"

#include <QLineEdit>

namespace lanxu::test {
namespace {

// A document window as the lists find it: its class name and its number box.
class FakeDocument : public FakeChild {
public:
    // The class name Txsd and the box name Edit_id are what numberBox and openDocumentWindow look
    // for.
    explicit FakeDocument(QWidget* owner) : FakeChild(owner, QStringLiteral("Txsd"), QStringLiteral("销售出库单"))
    {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Edit_id"));
    }
};

class OpenDocumentTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        table_.registerWindow(QStringLiteral("CD_XSD"), [this](QWidget* owner) {
            // Counts each creation, so reuse of an open window can be told from a new one.
            ++created_[QStringLiteral("CD_XSD")];
            return new FakeDocument(owner);
        });
    }
    QLineEdit* numberBox() const
    {
        auto* window = form_->findChild<QWidget*>(QStringLiteral("Txsd"));
        return window ? window->findChild<QLineEdit*>(QStringLiteral("Edit_id")) : nullptr;
    }
};

TEST_F(OpenDocumentTest, OpensTheDocumentWindowAndPutsTheNumberIn)
{
    openForm(QStringLiteral("000"));
    reports::openDocumentWindow(QStringLiteral("CD_XSD"), QStringLiteral("Edit_id"), QStringLiteral("2024031500100001"));
    ASSERT_NE(numberBox(), nullptr);
    EXPECT_EQ(numberBox()->text(), QStringLiteral("2024031500100001"));
}

TEST_F(OpenDocumentTest, ADisabledItemOpensNothingButAnOpenWindowStillLoads)
{
    openForm(QStringLiteral("000"));
    form_->menuItem(QStringLiteral("CD_XSD"))->setEnabled(false);
    reports::openDocumentWindow(QStringLiteral("CD_XSD"), QStringLiteral("Edit_id"), QStringLiteral("A1"));
    EXPECT_EQ(numberBox(), nullptr);
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 0);

    form_->menuItem(QStringLiteral("CD_XSD"))->setEnabled(true);
    reports::openDocumentWindow(QStringLiteral("CD_XSD"), QStringLiteral("Edit_id"), QStringLiteral("A1"));
    // The item is disabled after the window opened. The number A2 must still reach it, and the
    // factory count stays 1.
    form_->menuItem(QStringLiteral("CD_XSD"))->setEnabled(false);
    reports::openDocumentWindow(QStringLiteral("CD_XSD"), QStringLiteral("Edit_id"), QStringLiteral("A2"));
    ASSERT_NE(numberBox(), nullptr);
    EXPECT_EQ(numberBox()->text(), QStringLiteral("A2"));
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 1);
}

}  // namespace
}  // namespace lanxu::test
