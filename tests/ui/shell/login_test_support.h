#pragma once
// Shared set-up of the login tests: a program folder with a database holding three operators,
// a data module of its own, a desktop folder of its own and recorded messages.

#include "session/app_context.h"
#include "ui/shell/login_dialog.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lanxu::login::test {

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Default.ini" of the program folder.
    void writeIni(const QByteArray& text);
    QString desktopFolder() const;

    // A shown login dialog on this fixture's data module.
    std::unique_ptr<Tdl> openDialog();
    // Types a name and a password and presses "登 录".
    void attempt(Tdl& dialog, const QString& name, const QString& password);

    lanxu::test::RecordingUi ui;
    lanxu::test::TempProgramFolder folder;
    AppContext ctx;

private:
    AppContext* previousApp_ = nullptr;
    QTemporaryDir home_;
    std::optional<QByteArray> oldHome_, oldConfig_;
};

}  // namespace lanxu::login::test
