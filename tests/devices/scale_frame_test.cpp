/*
 * Tests how raw scale bytes become frames and weight text, first on ScaleFrameBuffer directly and
 * then through a ScaleReader opened on a pseudo terminal. The buffer must give the same whole
 * frames however the bytes are split across reads, and the reader must emit frameReceived only
 * once a frame is complete.
 */
#include "devices/scale_frame.h"
#include "devices/scale_reader.h"
#include "support/pseudo_terminal.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lanxu::devices {
namespace {

TEST(ScaleFrame, WeightIsPositional)
{
    // The sign is dropped, a point follows the first character, and at most four more characters
    // are taken as they stand: "=12.3456" keeps its own point and gives "1.2.34".
    EXPECT_EQ(scaleWeightText("+01234"), QStringLiteral("0.1234"));
    EXPECT_EQ(scaleWeightText("=12.3456"), QStringLiteral("1.2.34"));
    EXPECT_EQ(scaleWeightText("+0"), QStringLiteral("0."));
}

TEST(ScaleFrame, FramesAreWholeWhateverTheReadsSplit)
{
    const struct {
        const char* what;
        std::vector<const char*> reads;
        std::vector<const char*> frames;  // frames in the order they complete
    } cases[] = {
        {"one read", {"+01234"}, {"+01234"}},
        {"split without line end", {"+01", "234"}, {"+01234"}},
        {"split before the line end", {"+01.2", "345\r\n"}, {"+01.2345"}},
        {"line ends between frames", {"\r\n+01234\r\n+00500\r\n"}, {"+01234", "+00500"}},
        {"fixed length frames back to back", {"+01234+00", "500"}, {"+01234", "+00500"}},
        {"too short for a frame", {"+01"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScaleFrameBuffer buffer;
        std::vector<QByteArray> got;
        for (const char* r : c.reads) {
            // A read can complete more than one frame, so empty feeds drain the buffer until it
            // returns none; one read with two line-ended frames yields both.
            auto f = buffer.feed(r);
            while (f) {
                got.push_back(*f);
                f = buffer.feed({});
            }
        }
        ASSERT_EQ(got.size(), c.frames.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], QByteArray(c.frames[i]));
    }
}

TEST(ScaleOnPseudoTerminal, AFrameSplitOverTwoWritesGivesOneWeight)
{
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScaleReader reader;
    ASSERT_TRUE(reader.open(pty.slavePath(), 9600)) << reader.errorString().toStdString();
    QSignalSpy frames(&reader, &ScaleReader::frameReceived);

    ASSERT_TRUE(pty.write("+01"));
    // The first half alone is no frame.
    EXPECT_FALSE(frames.wait(300));
    ASSERT_TRUE(pty.write("234"));
    ASSERT_TRUE(frames.wait(2000));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(scaleWeightText(frames.at(0).at(0).toByteArray()), QStringLiteral("0.1234"));

    // Closing drops a half frame, so the next opening starts clean.
    ASSERT_TRUE(pty.write("+99"));
    // The wait lets the reader take in "+99" first, so close() is shown to discard buffered bytes;
    // otherwise the next frame could start with "+99".
    QTest::qWait(100);
    reader.close();
    ASSERT_TRUE(reader.open(pty.slavePath(), 9600));
    ASSERT_TRUE(pty.write("+00500\r\n"));
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_EQ(frames.last().at(0).toByteArray(), QByteArray("+00500"));
}

TEST(ScaleOnPseudoTerminal, AMissingPortIsReported)
{
    ScaleReader reader;
    // This path does not exist, so open() must fail, leave the reader closed and give an error
    // text.
    EXPECT_FALSE(reader.open(QStringLiteral("/dev/no-such-scale"), 9600));
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(reader.errorString().isEmpty());
}

}  // namespace
}  // namespace lanxu::devices
