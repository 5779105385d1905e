#pragma once
// The number box of a document window (Edit_id, Edit_ID). The document on screen is the one
// stored under the number in the box, as stored when it was opened:
// - a number typed or put there by a list opens that document;
// - the number of the document on screen typed again (the box's text unchanged by the edit, or
//   put there again by a list), or Enter in the box, opens it anew as stored, so what another
//   workstation wrote meanwhile shows (a document not yet stored has nothing to read again).
// Whether changes typed meanwhile are dropped, and how, is the window's (its open).

#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QLineEdit;

namespace lanxu {

class NumberBox : public QObject {
public:
    struct Handlers {
        std::function<QString()> number;                    // the number of the document on screen
        std::function<bool()> stored;                       // that document is stored (not new)
        std::function<void(const QString& number)> open;    // opens a number (maybe anew)
        std::function<bool()> active;                       // false while the window fills its boxes
    };
    NumberBox(QLineEdit* box, Handlers handlers);

    // Puts a number into the box, which opens it; the number on screen is opened anew.
    void setNumber(const QString& number);
    // The number in the box opened anew when it is the stored document's on screen, else
    // opened as typed.
    void reopen();
    // A key the window sees first: Enter in the box reopen()s (the window then goes on with its
    // own Enter). 'watched' is the control the key came to.
    void keyPressed(QObject* watched, QEvent* event);

private:
    void changed(const QString& text);
    void edited(const QString& text);

    QLineEdit* box_;
    Handlers h_;
};

}  // namespace lanxu
