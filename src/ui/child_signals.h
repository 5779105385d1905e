#pragma once
// Cutting a widget's children's signals to it, from its destructor: the children outlive the
// destructor's body, and a signal they send while being destroyed (a focused box's
// editingFinished, a header's geometry change) must not reach handlers that read members
// already gone.

#include <QObject>

namespace lanxu {

inline void disconnectChildren(QObject* owner)
{
    for (QObject* child : owner->findChildren<QObject*>())
        QObject::disconnect(child, nullptr, owner, nullptr);
}

}  // namespace lanxu
