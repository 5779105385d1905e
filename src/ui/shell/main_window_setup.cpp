/*
 * Sets up the main window around the login: the edition title is chosen and stored before it, and
 * PostLoginSetup::apply fills in the caption, status bar panels, company picture, banner text and
 * display formats after it. statusPanel creates the status bar's labels the first time any panel
 * is asked for, so every caller shares one set of five. The picture name read from BM_GSXX goes
 * through companyPicturePath, which yields only paths inside the program folder. apply reads and
 * writes the LoginState of the given context, or of app() when none is given.
 */
#include "ui/shell/main_window_setup.h"

#include "base/date_text.h"
#include "ui/shell/child_window.h"

#include "db/schema.h"
#include "session/edition.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <stdexcept>

namespace lanxu::login {

namespace {

// Widths of the status panels, in order; the number of entries is also the number of panels and
// the bound on a panel index.
constexpr int PanelWidths[] = {350, 70, 150, 300, 50};

QString panelName(int index)
{
    return QStringLiteral("StatusBar1Panel%1").arg(index);
}

// The raw value is first converted by the schema's definition of BM_GSXX.SQLRQ when the schema has
// one; a result that is not a valid date and time is shown as its plain string.
QString dateText(const QVariant& raw)
{
    QVariant v = raw;
    if (const db::ColumnDef* c = db::findColumn(u"BM_GSXX", u"SQLRQ"))
        v = db::fromDatabase(*c, raw);
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        return v.toString();
    return dateTimeText(dt);
}

}  // namespace

void setUpEditionTitle(QLabel* Label1, AppContext& context)
{
    const QString title = chooseEditionTitle();
    context.login().EditionTitle = title;
    QApplication::setApplicationName(title);
    if (Label1)
        Label1->setText(title);
}

QLabel* statusPanel(QStatusBar* StatusBar1, int index)
{
    // No status bar, or an index outside 0..4 (for example 5), gives nullptr.
    if (!StatusBar1 || index < 0 || index >= int(std::size(PanelWidths)))
        return nullptr;
    // Panel 0 stands for the whole set: when it is missing, all five labels are created and added
    // in width order, so later calls find them by name and never add a second set.
    if (!StatusBar1->findChild<QLabel*>(panelName(0), Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < int(std::size(PanelWidths)); ++i) {
            auto* panel = new QLabel(StatusBar1);
            panel->setObjectName(panelName(i));
            panel->setFixedWidth(PanelWidths[i]);
            StatusBar1->addWidget(panel);
        }
    }
    return StatusBar1->findChild<QLabel*>(panelName(index), Qt::FindDirectChildrenOnly);
}

QString companyPicturePath(const QString& LOG)
{
    // Example: " pics\logo.png " becomes "pics/logo.png" and resolves to <program
    // folder>/pics/logo.png.
    QString name = LOG.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return {};
    const QDir folder(programFolder());
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
    // cleanPath has already folded any "..", so "../x.png" lands outside the folder and fails
    // here; the trailing slash stops a sibling folder whose name only begins like the root's.
    if (!path.startsWith(root + QLatin1Char('/')))
        return {};
    // A link inside the folder may not lead outside it either.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so such a path is still returned
    // and only the later pixmap load fails.
    if (!real.isEmpty() && !real.startsWith(realRoot + QLatin1Char('/')))
        return {};
    return path;
}

bool PostLoginSetup::apply()
{
    AppContext& ctx = context ? *context : app();
    LoginState& s = ctx.login();

    if (window)
        window->setWindowTitle(mainWindowCaption(s.EditionTitle));
    if (QLabel* p = statusPanel(StatusBar1, 2))
        p->setText(QStringLiteral("操作员：") + s.OperatorName);

    return guarded(window, [&] {
        QSqlQuery company = ctx.db().exec(QStringLiteral("SELECT * FROM BM_GSXX"));
        // With no row, the record's values are empty, so LOG gives an empty path and the picture
        // branch below clears Image2.
        const bool hasCompany = company.next();
        const QSqlRecord row = company.record();
        if (s.isNetMode() && hasCompany && !row.isNull(QStringLiteral("SQLRQ"))) {
            if (QLabel* p = statusPanel(StatusBar1, 4))
                p->setText(QStringLiteral("云数据到期日期：") + dateText(row.value(QStringLiteral("SQLRQ"))));
        }

        // Any std::exception in this block, the deliberate one or one from the warehouse query,
        // ends here by clearing Image2, and the set-up goes on; because the throw comes before the
        // banner lines, a missing picture also leaves Label1 unchanged.
        try {
            const QString file = companyPicturePath(row.value(QStringLiteral("LOG")).toString());
            const QPixmap picture(file);
            if (file.isEmpty() || picture.isNull())
                throw std::runtime_error("company picture");
            if (Image2)
                Image2->setPixmap(picture);
            // Label1 gets the company name first, then the default warehouse's DM overwrites it
            // when that is not empty.
            if (Label1)
                Label1->setText(row.value(QStringLiteral("GSMC")).toString());
            QSqlQuery warehouse = ctx.db().exec(QStringLiteral("SELECT * FROM BM_CK WHERE BM=?"), {s.DefaultWarehouse});
            if (warehouse.next()) {
                const QString shortName = warehouse.value(QStringLiteral("DM")).toString();
                if (!shortName.isEmpty() && Label1)
                    Label1->setText(shortName);
            }
        } catch (const std::exception&) {
            if (Image2)
                Image2->clear();
        }

        const PriceDisplay d = readPriceDisplay();
        s.MoneyFormat = d.MoneyFormat;
        s.PriceDecimals = d.PriceDecimals;
        // The client area size is read from Image2 only when it exists; otherwise the earlier
        // values stay.
        if (Image2) {
            s.ClientAreaWidth = Image2->width() - 6;
            s.ClientAreaHeight = Image2->height() - 30;
        }
        TabPages() = Pc;
    });
}

}  // namespace lanxu::login
