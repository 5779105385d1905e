#include "masterdata/next_code.h"

#include <gtest/gtest.h>

using lanxu::masterdata::NextCode;

TEST(NextCode, FollowsThePreviousCodeAtItsWidth)
{
    struct Case {
        const char* previous;
        const char* prefix;
        const char* next;
    } cases[] = {
        {"0099", "", "0100"},
        {"0999", "", "1000"},
        {"9999", "", "0000"},          // the width never grows
        {"999", "", "000"},
        {"010009", "01", "010010"},    // counted after the category prefix
        {"0199", "01", "0100"},        // the prefix stays, the tail wraps
        {"01", "01", "01"},            // the code equals the prefix
        {"020005", "01", "020006"},    // another category: counted whole, no prefix added
        {"A12", "", ""},
        {"X1", "", ""},
        {"01A1", "01", ""},
        {"", "", ""},
        {"", "01", ""},
        {"12.5", "", "13.5"},
        {"12345678901234567890", "", "12345678901234567891"},  // beyond double precision
        {"99999999999999999999", "", "00000000000000000000"},
        {"1234567890123456789012345678901234567890", "", ""},  // too long to count
        {"011234567890123456789012345678901234567890", "01", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCode(QString::fromLatin1(c.previous), QString::fromLatin1(c.prefix)),
                  QString::fromLatin1(c.next))
            << c.previous << " / " << c.prefix;
}
