#include "platform/dbf/LanguageDriver.h"

#include <QString>

namespace platform::dbf {
namespace {

constexpr quint8 kRussianOem = 38;      // 0x26, DOS Russian, code page 866
constexpr quint8 kRussianOemAlt = 101;  // 0x65, what FoxPro and others write for 866
constexpr quint8 kRussianWindows = 201; // 0xC9, Windows Cyrillic, code page 1251
constexpr quint8 kWindowsAnsi = 87;     // 0x57, "the system's ANSI page": 1251 at the fund

} // namespace

quint8 languageDriverFor(text::CodePage page) {
    return page == text::CodePage::Cp866 ? kRussianOem : kRussianWindows;
}

std::optional<text::CodePage> codePageOfMark(quint8 mark) {
    switch (mark) {
    case kRussianOem:
    case kRussianOemAlt:
        return text::CodePage::Cp866;
    case kRussianWindows:
    case kWindowsAnsi:
        return text::CodePage::Win1251;
    default:
        return std::nullopt;
    }
}

QString codePageName(text::CodePage page) {
    return page == text::CodePage::Cp866 ? QStringLiteral("DOS (866)")
                                         : QStringLiteral("Windows (1251)");
}

} // namespace platform::dbf
