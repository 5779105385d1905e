#pragma once
// Fails the running test on each Qt message that contains a given text, while the guard lives.

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace lanxu::test {

class FailOnQtMessage {
public:
    explicit FailOnQtMessage(QString text) : text_(std::move(text))
    {
        active() = this;
        previous_ = qInstallMessageHandler(&FailOnQtMessage::handle);
    }
    ~FailOnQtMessage()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    FailOnQtMessage(const FailOnQtMessage&) = delete;
    FailOnQtMessage& operator=(const FailOnQtMessage&) = delete;

private:
    static FailOnQtMessage*& active()
    {
        static FailOnQtMessage* guard = nullptr;
        return guard;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        FailOnQtMessage* guard = active();
        if (!guard)
            return;
        if (message.contains(guard->text_))
            ADD_FAILURE() << "Qt: " << message.toStdString();
        if (guard->previous_)
            guard->previous_(type, context, message);
    }

    QString text_;
    QtMessageHandler previous_ = nullptr;
};

// Qt's words for an editor committed or closed after its view let it go.
inline const QString StaleEditorWarning = QStringLiteral("called with an editor that does not belong to this view");

}  // namespace lanxu::test
