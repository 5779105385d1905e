/*
 * Checks windows for squeezed controls. useOffscreenScreen points the offscreen platform at a
 * written screen description. crampedControls walks the visible controls on each page of every
 * page control, and saveScreenshot grabs the same pages. collect skips lines already listed, so
 * each problem appears once however many passes see it, and both page walks return each page
 * control to the page it showed.
 */
#include "support/screen_checks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

namespace lanxu::test {

void useOffscreenScreen(QSize size)
{
    // An unset variable counts as offscreen too; any other platform is kept and no file is
    // written.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen"))
        return;
    // One file per size in the temporary folder, e.g. 1024x768 gives lanxu-screen-1024x768.json.
    const QString path = QDir::temp().filePath(
        QStringLiteral("lanxu-screen-%1x%2.json").arg(size.width()).arg(size.height()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QStringLiteral(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": %1, "height": %2, )"
                              R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    if (!file.commit())
        qFatal("cannot write %s", qPrintable(path));
    // The platform reads this when the QApplication is created, so later calls have no effect on a
    // running one.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

namespace {

bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QGroupBox*>(w);
}

// A named widget is reported by its objectName; Qt's internal qt_ names fall through to the
// visible text, then to the class name.
QString controlName(const QWidget* w)
{
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return QStringLiteral("“%1”").arg(l->text());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("“%1”").arg(b->text());
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return QStringLiteral("“%1”").arg(g->title());
    return QString::fromLatin1(w->metaObject()->className());
}

void collect(QWidget* window, const QRect& visible, QStringList& out)
{
    // Pending events are handled first so a page just made current is laid out before sizes are
    // read.
    QApplication::processEvents();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A combo box's own children are skipped because the box itself is checked; isVisibleTo
        // leaves out controls on hidden pages.
        if (!isControl(w) || !w->isVisibleTo(window) || w->parentWidget()->inherits("QComboBox"))
            continue;
        const QString name = controlName(w);
        const QSize hint = w->sizeHint();
        // Smaller in either direction is reported, e.g. a label 60x20 with hint 72x20 gives "name:
        // 60x20 below its hint 72x20".
        if (w->width() < hint.width() || w->height() < hint.height()) {
            const QString line = QStringLiteral("%1: %2x%3 below its hint %4x%5")
                                     .arg(name)
                                     .arg(w->width())
                                     .arg(w->height())
                                     .arg(hint.width())
                                     .arg(hint.height());
            if (!out.contains(line))
                out << line;
        }
        // The hint of a box of choices follows its items; a text typed or set in it may be longer.
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // The style gives the edit field's rectangle for this box's state, so frame and arrow
            // are not counted in the width compared.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.currentText = combo->currentText();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (combo->fontMetrics().horizontalAdvance(combo->currentText()) > field.width()) {
                const QString line = QStringLiteral("%1: “%2” cut").arg(name, combo->currentText());
                if (!out.contains(line))
                    out << line;
            }
        }
        // Any part of the control's rectangle, in window coordinates, outside visible reports it.
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!visible.contains(at)) {
            const QString line = QStringLiteral("%1: cut off by the window's edge").arg(name);
            if (!out.contains(line))
                out << line;
        }
    }
}

}  // namespace

QStringList crampedControls(QWidget* window, const QRect& visible)
{
    QStringList out;
    collect(window, visible, out);
    // The first collect covers the pages as shown; then each page is made current and the whole
    // window is walked again.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        if (!pages->isVisibleTo(window))
            continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            collect(window, visible, out);
        }
        pages->setCurrentIndex(shown);
    }
    return out;
}

void saveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("LANXU_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // Unlike crampedControls, hidden page controls are cycled too; page numbers in file names
    // start at 1.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            window->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i + 1)));
        }
        pages->setCurrentIndex(shown);
    }
}

}  // namespace lanxu::test
