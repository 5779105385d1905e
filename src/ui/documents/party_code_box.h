#pragma once
// The party code box of a document window (KHBM: a member or a supplier). A code typed there
// becomes the document's party only through its look-up:
// - leaving the box for another control of the window looks the code up, edited or not, so the
//   party's stored values are read again (a picker or a message opened from the box does not
//   leave it); a box the clerk emptied empties the document's party;
// - before a save, a checkout or an approval, a code typed and not yet left is looked up first
//   (takeTyped), so the party stored and posted is the one the box shows.
// What a look-up refreshes, and what a change of party replaces, is the window's (its lookUp).

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

namespace lanxu {

class PartyCodeBox : public QObject {
public:
    struct Handlers {
        std::function<QString()> documentCode;           // the party code the document holds
        std::function<void(const QString& code)> lookUp;  // a non-empty code typed or kept
        std::function<void()> emptied;                   // the clerk emptied the box (may be empty)
        std::function<bool()> active;                    // false while the window fills its boxes
    };
    PartyCodeBox(QLineEdit* box, Handlers handlers);

    // What leaving the box does.
    void leave();
    // True while the look-up of leave() runs because the clerk went on with Tab or Enter (to the
    // next box, which the look-up may choose), not to a box of their own choice.
    bool leftByTab() const { return leftByTab_; }
    // A code typed that differs from the document's is looked up (as leaving the box does).
    // False when a code was typed and no party came of it (not found, or the choice among
    // several cancelled): the operation that asked stops.
    bool takeTyped();

    // Codes compared as the databases compare them: without regard to case.
    static bool sameCode(const QString& a, const QString& b);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    Handlers h_;
    bool leftByTab_ = false;
};

}  // namespace lanxu
