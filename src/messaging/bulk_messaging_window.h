#pragma once
// "短信群发" (TDX_QF): composes a message, collects mobile numbers from the member list, a text
// file or by hand, and sends it through the gateway; also the account balance, the password,
// the account settings and the birthday greetings. The rules without widgets are in
// bulk_messaging.h and gateway_client.h.

#include "messaging/gateway_client.h"
#include "ui/shell/child_window.h"

#include <QVariantList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lanxu::db {
class Database;
class RecordSet;
class RecordSetModel;
}  // namespace lanxu::db

namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::messaging {

class TDX_QF : public ChildWindow {
    Q_OBJECT
public:
    TDX_QF(QWidget* owner, db::Database& db);
    ~TDX_QF() override;

    GatewayClient* gateway() const { return client_; }
    db::RecordSet* members() const { return members_; }

    // Handlers of the controls.
    void Edit1Change();
    void BitBtn1Click();  // 全选
    void BitBtn2Click();  // 全撤
    void BitBtn3Click();  // marked members' numbers to the recipients
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void BitBtn6Click();  // 删除重复
    void Button1Click();  // 导入号码
    void Button3Click();  // 导入短信
    void mmoMsgChange();
    void BitBtn5Click();  // 内容检查
    void MassSendBtnClick();
    void SpeedButton5Click();  // 余额查询
    void SpeedButton4Click();  // 修改密码
    void BitBtn4Click();       // account save
    void Button2Click();       // greetings save
    void CheckBox2Click();
    // 仅显示: the members of the operator's warehouse whose birthday falls in the next Edit5 days;
    // unticked, every member.
    void CheckBox1Click();
    // 查询并发送: sends Memo2 to the members of the operator's warehouse whose birthday is Edit7
    // days ahead; the typed numbers and message stay as they are.
    void Button4Click();

protected:
    // Sends 'numbers' the message after the content check; true when a request started.
    // 'sent' runs when the gateway confirmed the send.
    bool sendMessage(const QString& message, const QStringList& numbers, std::function<void()> sent = {});

private:
    void build();
    void openMembers();
    void loadMembers(const QString& sql, const QVariantList& params = {});
    int daysOf(const QLineEdit* box) const;
    void setGatewayBusy(bool busy);
    // Shows a failed request in the default error box; false then.
    bool succeeded(const GatewayReply& reply);
    void loadTextFile(const QString& caption, const QString& filter, QPlainTextEdit* into, bool numbers);

    db::Database& db_;
    GatewayAccount account_;
    GatewayClient* client_ = nullptr;
    db::RecordSet* members_ = nullptr;
    db::RecordSetModel* model_ = nullptr;

    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    QPlainTextEdit* mmoMsg = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* mmoDstNo = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* SpeedButton9 = nullptr;
    QPushButton* SpeedButton10 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* MassSendBtn = nullptr;
    QLineEdit* Edit7 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
};

}  // namespace lanxu::messaging
