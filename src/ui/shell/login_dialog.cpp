/*
 * Builds the login dialog Tdl with absolute geometry, fills its fields from
 * LoginService::readInitialFields, and hands the entered values to LoginService::login. The
 * visible login button only forwards to the hidden BitBtn4, whose handler reads every field, runs
 * the login inside guarded and accepts or rejects the dialog by the result. A network panel sits
 * below the visible area until the network button enlarges the dialog. On each show, unless a
 * setting turns it off, the dialog writes a desktop entry through createDesktopShortcut. runLogin
 * runs the dialog modally.
 */
#include "ui/shell/login_dialog.h"

#include "session/edition.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/secrets.h"
#include "base/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

namespace lanxu::login {

namespace {

// The fixed size of the login part; Panel1 is placed below DialogHeight, so it stays outside the
// fixed size until BitBtn1Click enlarges it.
constexpr int DialogWidth = 468;
constexpr int DialogHeight = 199;
constexpr int PictureWidth = 150;

// The picture shown when the program folder holds no "log.jpg".
QPixmap builtInPicture(const QString& title)
{
    // Sized like Image1 (150 by 183), so the picture is not stretched.
    QPixmap pm(PictureWidth, DialogHeight - 16);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2a, 0x6f, 0xb8));
    g.setColorAt(1, QColor(0x9c, 0xc9, 0xf0));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    const QRect text = pm.rect().adjusted(8, 8, -8, -8);
    QFont f = p.font();
    f.setBold(true);
    // The title on one line when a readable size allows it, else wrapped.
    int size = 14;
    f.setPointSize(size);
    // The text rectangle is 134 wide after the 8-pixel insets. The size drops one point at a time
    // from 14 while the title is too wide, stopping at 10; a title still too wide then wraps.
    while (size > 10 && QFontMetrics(f).horizontalAdvance(title) > text.width())
        f.setPointSize(--size);
    p.setFont(f);
    p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, title);
    return pm;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, no button becomes the dialog's default, so Enter is left to
    // eventFilter.
    b->setAutoDefault(false);
    b->setGeometry(x, y, 88, 30);
    return b;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, w, 22);
    return c;
}

void maskPassword(QLineEdit* e)
{
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

// A value of a desktop entry: string escapes, then the quoting rule of the Exec key.
QString desktopExecArgument(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A literal percent sign is written twice; a single one starts a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString desktopString(QString s)
{
    // Backslashes are doubled first, so the backslashes inserted by the later replacements are not
    // doubled again.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return s;
}

}  // namespace

QString createDesktopShortcut(const QString& desktopFolder, const QString& title, const QString& program)
{
    // An empty QString means no shortcut was written: no folder, no title, a folder path that is
    // not a directory, or a failed write or commit.
    if (desktopFolder.isEmpty() || title.isEmpty() || !QFileInfo(desktopFolder).isDir())
        return {};
    const QString file = QDir(desktopFolder).filePath(title + QStringLiteral(".desktop"));
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves any earlier entry intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
                             .arg(desktopString(title), desktopExecArgument(program.isEmpty() ? QCoreApplication::applicationFilePath() : program),
                                  desktopString(programFolder()));
    out.write(text.toUtf8());
    if (!out.commit())
        return {};
    // Execute bits are added to the committed file, keeping its existing permissions.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return file;
}

Tdl::Tdl(QWidget* parent, AppContext& context) : QDialog(parent), ctx_(context), service_(context)
{
    setObjectName(QStringLiteral("dl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(DialogWidth, DialogHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The same size as builtInPicture; scaledContents stretches a log.jpg of another size to fit
    // the label.
    Image1->setGeometry(8, 8, PictureWidth, DialogHeight - 16);
    Image1->setScaledContents(true);

    const int x = PictureWidth + 20;
    Edit1 = addField(this, "Edit1", QStringLiteral("登录名称："), x, 16, 72);
    Edit2 = addField(this, "Edit2", QStringLiteral("登录密码："), x, 50, 72);
    maskPassword(Edit2);
    CheckBox1 = makeCheckBox(this, "CheckBox1", QStringLiteral("记住密码"), x + 72, 84, 90);
    CheckBox2 = makeCheckBox(this, "CheckBox2", QStringLiteral("自动打开生日提醒"), x + 166, 84, 130);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(x, 112, DialogWidth - x - 8, 22);
    Label3->setText(QStringLiteral("初始登录名称：sa，初始密码：%1").arg(settings::initialPassword()));

    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("登 录"), x, 150);
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("退 出"), x + 96, 150);
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("网络设置"), x + 192, 150);
    // Hidden at 0,0. BitBtn2's click is forwarded to it, so a login starts only through BitBtn4's
    // clicked signal.
    BitBtn4 = makeButton(this, "BitBtn4", QString(), 0, 0);
    BitBtn4->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel starts one pixel below the login part and fills the height up to NetworkHeight.
    Panel1->setGeometry(0, DialogHeight + 1, DialogWidth, NetworkHeight - DialogHeight - 1);
    CheckBox3 = makeCheckBox(Panel1, "CheckBox3", QStringLiteral("网络版"), 16, 8, 90);
    Edit3 = addField(Panel1, "Edit3", QStringLiteral("服务器名："), 16, 38, 80);
    Edit4 = addField(Panel1, "Edit4", QStringLiteral("SQL用户名："), 240, 38, 80);
    Edit5 = addField(Panel1, "Edit5", QStringLiteral("SQL密码："), 16, 72, 80);
    maskPassword(Edit5);
    Edit6 = addField(Panel1, "Edit6", QStringLiteral("数据库名："), 240, 72, 80);
    Edit7 = new QLineEdit(Panel1);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Edit7->hide();

    // Only the widgets that exist at this point are filtered; widgets created later do not get the
    // Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(BitBtn2, &QPushButton::clicked, BitBtn4, &QPushButton::click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tdl::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &Tdl::BitBtn1Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &Tdl::CheckBox3Click);
    // Forwards the service's callback as the loggedIn signal, which runLogin connects to its
    // caller's handler.
    service_.onLoggedIn = [this] { emit loggedIn(); };

    FormCreate();
}

Tdl::~Tdl() = default;

QLineEdit* Tdl::addField(QWidget* parent, const char* name, const QString& label, int x, int y, int labelWidth)
{
    auto* l = new QLabel(label, parent);
    l->setGeometry(x, y, labelWidth, 24);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Fields on the dialog stretch to 16 pixels short of its right edge: at x 170 with a label
    // width of 72 that is 468 - 170 - 72 - 16 = 210 pixels. Fields on Panel1 are 130 wide.
    e->setGeometry(x + labelWidth, y, parent == this ? DialogWidth - x - labelWidth - 16 : 130, 24);
    l->setBuddy(e);
    return e;
}

void Tdl::FormCreate()
{
    const QPixmap picture(programPath(QStringLiteral("log.jpg")));
    if (!picture.isNull()) {
        Image1->setPixmap(picture);
    } else {
        Image1->setPixmap(builtInPicture(applicationTitle()));
        // The label is disabled only when the built-in picture is shown.
        Image1->setEnabled(false);
    }

    const InitialFields f = LoginService::readInitialFields();
    Edit1->setText(f.loginName);
    Edit2->setText(f.password);
    CheckBox1->setChecked(f.rememberPassword);
    CheckBox2->setChecked(f.birthdayReminder);
    CheckBox3->setChecked(f.netMode);
    Edit3->setText(f.network.serverName);
    Edit4->setText(f.network.sqlUser);
    Edit5->setText(f.network.sqlPassword);
    Edit6->setText(f.network.databaseName);
    Edit7->setText(f.serverCopy);
    // The warning comes after the fields are filled, so it shows over a dialog that already holds
    // the remaining stored values.
    if (f.storedPasswordUnreadable)
        ui().message(settings::unreadableSecretText(), QStringLiteral("提示"), MsgIcon::Warning, this);

    guarded(this, [this] { service_.openBarcodeLibrary(); });

    setWindowTitle(loginDialogCaption(ctx_.login().EditionTitle));
}

void Tdl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred on its screen only when it has no visible parent.
    if (!parentWidget() || !parentWidget()->isVisible()) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    FormShow();
}

void Tdl::FormShow()
{
    // A non-zero setting skips the shortcut; otherwise one is written on every show, replacing an
    // existing entry of the same title.
    if (settings::readInt(settings::dl::cs, 0) != 0)
        return;
    QString title = ctx_.login().EditionTitle;
    // Without an edition title yet, chooseEditionTitle gives the name used for the entry.
    if (title.isEmpty())
        title = chooseEditionTitle();
    createDesktopShortcut(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), title);
}

bool Tdl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A focused button is pressed; in the fields and ticks Enter moves on.
            if (auto* button = qobject_cast<QPushButton*>(watched))
                button->click();
            else
                focusNextChild();
            // Consuming the key keeps it from both the focused widget and QDialog's own Enter
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tdl::BitBtn1Click()
{
    // Only the fixed height grows to NetworkHeight, which uncovers Panel1.
    setFixedSize(DialogWidth, NetworkHeight);
}

void Tdl::CheckBox3Click()
{
    guarded(this, [this] { LoginService::writeNetModeTick(CheckBox3->isChecked()); });
}

void Tdl::BitBtn4Click()
{
    LoginInput in;
    in.loginName = Edit1->text();
    in.password = Edit2->text();
    in.rememberPassword = CheckBox1->isChecked();
    in.birthdayReminder = CheckBox2->isChecked();
    in.netMode = CheckBox3->isChecked();
    in.network.serverName = Edit3->text();
    in.network.sqlUser = Edit4->text();
    in.network.sqlPassword = Edit5->text();
    in.network.databaseName = Edit6->text();

    // NoConnection stays when guarded returns false, and the handler then leaves the dialog open.
    // Results other than LoggedIn and TooManyFailures also keep it open for another try.
    LoginResult result = LoginResult::NoConnection;
    if (!guarded(this, [&] { result = service_.login(in); }))
        return;
    if (result == LoginResult::LoggedIn)
        accept();
    else if (result == LoginResult::TooManyFailures)
        reject();
}

bool runLogin(QWidget* parent, const std::function<void()>& onLoggedIn)
{
    // The dialog lives on the stack, so the connection to onLoggedIn ends when runLogin returns;
    // true means the dialog was accepted.
    Tdl dialog(parent);
    if (onLoggedIn)
        QObject::connect(&dialog, &Tdl::loggedIn, onLoggedIn);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace lanxu::login
