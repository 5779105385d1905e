// Runs the tests inside a QApplication on the offscreen platform.
#include "support/test_env.h"
#include "ui/qt_operator_ui.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Counts the PostgreSQL variants skipped for want of a test server and says so in one line.
class SqliteOnlyCount : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const ::testing::TestResult* result = info.result();
        if (!result->Skipped())
            return;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const char* message = result->GetTestPartResult(i).message();
            if (message && std::strstr(message, lanxu::test::NoServerReason)) {
                ++skipped_;
                return;
            }
        }
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (skipped_ > 0)
            std::printf("%d PostgreSQL variant(s) skipped: LANXU_TEST_PG not set, they ran on SQLite only\n", skipped_);
    }

private:
    int skipped_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚序超市管理系统"));
    lanxu::installQtInterfaces();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SqliteOnlyCount);
    return RUN_ALL_TESTS();
}
