/*
 * Checks conversion between QString and the single-byte Windows-1251 and CP866 encodings, both as
 * round trips and against fixed bytes, since a round trip alone would miss an error made alike in
 * both directions.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

using platform::text::CodePage;
using platform::text::decode;
using platform::text::encode;

TEST(CodePage, RoundTripsCyrillicAndPunctuation) {
    const QString text = QStringLiteral("Ёлка ёжик «Иванов» № 5 — АБВ абв Ъъ");
    EXPECT_EQ(decode(CodePage::Win1251, encode(CodePage::Win1251, text)), text);
    // CP866 has no guillemets or em dash, so this sample leaves them out.
    const QString oem = QStringLiteral("Ёлка ёжик № 5 АБВ абв Ъъ");
    EXPECT_EQ(decode(CodePage::Cp866, encode(CodePage::Cp866, oem)), oem);
}

TEST(CodePage, KnownBytes) {
    EXPECT_EQ(encode(CodePage::Win1251, QStringLiteral("А№")), QByteArray("\xC0\xB9"));
    EXPECT_EQ(encode(CodePage::Cp866, QStringLiteral("Ая")), QByteArray("\x80\xEF"));
}

TEST(CodePage, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(encode(CodePage::Cp866, QStringLiteral("«x»")), QByteArray("?x?"));
    EXPECT_FALSE(platform::text::canEncode(CodePage::Cp866, QStringLiteral("«")));
    EXPECT_TRUE(platform::text::canEncode(CodePage::Win1251, QStringLiteral("«")));
}
