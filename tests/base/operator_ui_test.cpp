// What the default error box shows for an exception that reaches an event handler.

#include "base/operator_ui.h"
#include "support/recording_ui.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace lanxu::test {
namespace {

TEST(ExceptionText, OutOfMemoryIsAChineseSentence)
{
    RecordingUi ui;
    EXPECT_FALSE(guarded(nullptr, [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(guarded(nullptr, [] { throw std::runtime_error("密钥文件已损坏"); }));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].kind, Shown::Error);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("内存不足，无法完成这项操作。请关闭其他窗口和程序，或缩小查询的范围后再试。"));
    EXPECT_EQ(ui.shown[1].text, QStringLiteral("密钥文件已损坏"));
}

}  // namespace
}  // namespace lanxu::test
