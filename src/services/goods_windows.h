#pragma once
// The goods master's windows as the document windows reach them: seams that the goods master
// fills in at start-up, so the document features need not include it.

#include <QString>
#include <functional>

class QWidget;

namespace lanxu {

// Shows the shared goods picture window for a goods code (the sales lines' double click).
using GoodsPictureViewer = std::function<void(const QString& code)>;
// Installs the viewer (an empty function removes it); returns the previous one.
GoodsPictureViewer setGoodsPictureViewer(GoodsPictureViewer viewer);
// Nothing when the code is empty or no viewer is installed.
void ShowGoodsPicture(const QString& code);

// What the quick new-goods dialog hands back after it added a goods: its code and the quantity
// typed in the dialog. Called once, after the dialog has closed.
using QuickGoodsHandBack = std::function<void(const QString& code, const QString& quantity)>;
// Shows the quick new-goods dialog of 'owner' (created when it has none; it closes with the
// owner) and returns it.
using QuickGoodsOpener = std::function<QWidget*(QWidget* owner, QuickGoodsHandBack handBack)>;
QuickGoodsOpener setQuickGoodsOpener(QuickGoodsOpener opener);
// nullptr when no opener is installed.
QWidget* OpenQuickNewGoods(QWidget* owner, QuickGoodsHandBack handBack);

}  // namespace lanxu
