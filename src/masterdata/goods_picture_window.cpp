/*
 * Shows and stores the picture of one goods in a single top-level window shared by its callers,
 * held in a function-static QPointer that is reset when the widget is destroyed, so shared() then
 * builds a new one. showFor sets the goods code, the caller tag, the goods window and a requery
 * callback, then FormShow reads the stored path TP from bm_sp. Choosing a file replaces
 * PicturePath. Closing writes PicturePath back to the goods row and, for the goods-window caller,
 * calls its requery. pathCode_ records which goods the current path belongs to, so a path chosen
 * for one goods is not carried over to another.
 */
#include "masterdata/goods_picture_window.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "session/app_context.h"
#include "ui/shell/picture_area.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lanxu::masterdata {

namespace {
// A QPointer becomes null once the window is deleted, which is how shared() and existing() notice
// a destroyed window.
QPointer<TBM_TP>& sharedWindow()
{
    static QPointer<TBM_TP> window;
    return window;
}
}  // namespace

std::optional<QString> storedGoodsPicture(db::Database& db, const QString& code)
{
    QSqlQuery q = db.exec(QStringLiteral("select TP from bm_sp where bm=?"), {code});
    // No row gives nullopt; an existing row with no value gives an empty string through toString.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool storeGoodsPicture(db::Database& db, const QString& code, const QString& path)
{
    // True only when the update touched at least one row, which storeOnClose treats as "the goods
    // row exists".
    return db.execute(QStringLiteral("update bm_sp set TP=? where bm=?"), {path, code}) > 0;
}

QString pictureFile(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    QString path = stored;
    // For example, "图片\a.jpg" becomes "图片/a.jpg", which is relative and so is resolved through
    // programPath; an absolute path is only re-separated.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = programPath(path);
    return path;
}

namespace {
// The outermost widget of the owner (the main window), so the shared window outlives the
// window that opened it.
QWidget* outermost(QWidget* w)
{
    // Walks up the parent chain to the widget that has no parent.
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}
}  // namespace

// Parented to the outermost widget for its lifetime, while Qt::Window still makes it a separate
// top-level window.
TBM_TP::TBM_TP(QWidget* owner, db::Database& db) : QWidget(outermost(owner), Qt::Window), db_(db)
{
    setObjectName(QStringLiteral("TBM_TP"));
    setWindowTitle(QStringLiteral("商品图片预览窗口"));
    resize(520, 460);

    auto* layout = new QVBoxLayout(this);
    Image1 = new PictureLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(true);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setMinimumSize(200, 160);
    layout->addWidget(Image1, 1);

    auto* note = new QLabel(QStringLiteral("注：为保证图片和软件的整体性，请把图片复制到软件安装目录的“图片”里"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("选择图片"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("清空图片"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TBM_TP::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBM_TP::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

TBM_TP* TBM_TP::shared(QWidget* owner)
{
    QPointer<TBM_TP>& w = sharedWindow();
    // The owner only matters when the window is created: a live window keeps its first parent.
    if (!w)
        w = new TBM_TP(owner, app().db());
    return w;
}

TBM_TP* TBM_TP::existing()
{
    return sharedWindow();
}

TBM_TP* TBM_TP::showFor(QWidget* owner, const QString& code, const QString& callerTag, QObject* goodsWindow,
                        std::function<void()> requery)
{
    TBM_TP* w = shared(owner);
    w->GoodsCode = code;
    w->CallerTag = callerTag;
    w->goodsWindow_ = goodsWindow;
    w->requery_ = std::move(requery);
    // guarded's result is ignored, so the window is still shown after a failed read.
    guarded(w, [w] { w->FormShow(); });
    // Centring happens only when the window is hidden, so a window already on screen keeps its
    // position when it is reused for another goods.
    if (!w->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), w->size());
            frame.moveCenter(screen->availableGeometry().center());
            w->move(frame.topLeft());
        }
    }
    w->show();
    w->raise();
    return w;
}

void TBM_TP::FormShow()
{
    const std::optional<QString> stored = storedGoodsPicture(db_, GoodsCode);
    // Three cases. A stored path is taken. With no stored path and a different goods, the old path
    // is dropped. With no stored path and the same goods, a path chosen earlier but not yet stored
    // is kept.
    if (stored && !stored->isEmpty()) {
        PicturePath = *stored;
        pathCode_ = GoodsCode;
    } else if (pathCode_ != GoodsCode) {
        // A path left from another goods is never stored into this one.
        PicturePath.clear();
        pathCode_ = GoodsCode;
    }
    loadPicture();
}

void TBM_TP::loadPicture()
{
    const QString file = pictureFile(PicturePath);
    // A missing or unreadable file only empties the picture area; PicturePath is not changed.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        Image1->clear();
        return;
    }
    QImageReader reader(file);
    // Applies the orientation that the image file records, so photos are not shown rotated.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(image));
}

void TBM_TP::BitBtn1Click()
{
    QString dir = programPath(QStringLiteral("图片"));
    // Falls back to the program folder when the "图片" folder does not exist.
    if (!QFileInfo(dir).isDir())
        dir = programFolder();
    const QString chosen = ui().openFileName(QStringLiteral("图片文件"), dir,
                                             QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"),
                                             this);
    // A cancelled dialog keeps the previous path; the picture is reloaded either way.
    if (!chosen.isEmpty()) {
        // Stored as an absolute path, which pictureFile passes through unchanged.
        PicturePath = QFileInfo(chosen).absoluteFilePath();
        pathCode_ = GoodsCode;
    }
    loadPicture();
}

void TBM_TP::BitBtn2Click()
{
    Image1->clear();
}

void TBM_TP::storeOnClose()
{
    // The goods window is gone once its QPointer is null; the state is reset without writing so
    // the next caller starts clean.
    if (CallerTag == PictureCallerGoods && !goodsWindow_) {
        // The goods window that opened the picture is gone: nothing to store for it.
        Image1->clear();
        CallerTag.clear();
        GoodsCode.clear();
        PicturePath.clear();
        return;
    }
    try {
        // When no row is written, the image, tag, code and path stay as they are, so a later close
        // can store them once the goods row is saved.
        if (!storeGoodsPicture(db_, GoodsCode, PicturePath))
            return;  // a row not written yet: the values stay
        Image1->clear();
        // The requery runs only for the goods caller while its window still exists.
        if (CallerTag == PictureCallerGoods && goodsWindow_ && requery_)
            requery_();
        CallerTag.clear();
        GoodsCode.clear();
        PicturePath.clear();
    } catch (const std::exception& e) {
        ui().message(QStringLiteral("保存失败，请先保存然后重试！") + exceptionText(e), QStringLiteral("提示："),
                     MsgIcon::Warning, this);
    }
}

void TBM_TP::closeEvent(QCloseEvent* e)
{
    storeOnClose();
    // The close goes ahead whether or not the store succeeded.
    e->accept();  // hidden, kept for the next use
}

}  // namespace lanxu::masterdata
