#pragma once
// Windows as a clerk sees them on a shop's screen: an offscreen screen of a chosen size, the
// controls that are cut or squeezed below their size hint, and pictures of windows to look at.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace lanxu::test {

// Gives the offscreen platform one screen of 'size' at 96 dpi. Call before the QApplication is
// created (from a static object of the test program); the platform of QT_QPA_PLATFORM is kept
// when it is not the offscreen one.
void useOffscreenScreen(QSize size);

// The visible labels, boxes, buttons and group boxes of 'window' that are narrower or lower than
// their size hint, or reach outside 'visible' (a rectangle in the coordinates of 'window'), each
// as "objectName or text: the reason". Every page of each page control is looked at in turn.
QStringList crampedControls(QWidget* window, const QRect& visible);

// Saves window->grab() as "<name>.png" into the folder named by LANXU_SCREENSHOTS, when set,
// and each page of a page control as "<name>-<page>.png".
void saveScreenshot(QWidget* window, const QString& name);

}  // namespace lanxu::test
