#pragma once
// "商品图片预览窗口" TBM_TP: the picture of one goods, shared by the goods window and the sales
// window; hidden on close, created again when it is gone. Closing stores the picture path TP.

#include "db/database.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace lanxu {
class PictureLabel;
}

namespace lanxu::masterdata {

inline const QString PictureCallerGoods = QStringLiteral("SP");

// The stored picture path of a goods: nothing when the goods row does not exist, an empty text
// when it has none. Throws DbError.
std::optional<QString> storedGoodsPicture(db::Database& db, const QString& code);
// Stores the picture path of a stored goods; false when there is no such row. Throws DbError.
bool storeGoodsPicture(db::Database& db, const QString& code, const QString& path);
// A stored path as a file name here: "\" separators become "/", a relative path is taken in
// the program folder.
QString pictureFile(const QString& stored);

class TBM_TP : public QWidget {
    Q_OBJECT
public:
    // The shared window, created (owned by the owner's outermost widget, the main window) when
    // there is none.
    static TBM_TP* shared(QWidget* owner);
    // The shared window, nullptr when there is none.
    static TBM_TP* existing();
    // Sets the goods code and the caller tag, reads the goods' picture and shows the window.
    // 'goodsWindow' (tag "SP") is asked to 'requery' after a store; when it is gone by then, the
    // close stores nothing.
    static TBM_TP* showFor(QWidget* owner, const QString& code, const QString& callerTag = {},
                           QObject* goodsWindow = nullptr, std::function<void()> requery = {});

    QString GoodsCode;
    QString CallerTag;
    QString PicturePath;

    PictureLabel* picture() const { return Image1; }

    // Show: the goods' stored path becomes the current one; its picture is loaded.
    void FormShow();
    // "选择图片".
    void BitBtn1Click();
    // "清空图片": empties the picture area; the path stays.
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TBM_TP(QWidget* owner, db::Database& db);
    void loadPicture();
    void storeOnClose();

    db::Database& db_;
    PictureLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPointer<QObject> goodsWindow_;
    std::function<void()> requery_;
    QString pathCode_;  // the goods the current path was read or chosen for
};

}  // namespace lanxu::masterdata
