#include "platform/dbf/LanguageDriver.h"

namespace platform::dbf {
namespace {

constexpr quint8 kRussianOem = 38;      // 0x26, DOS Russian, code page 866
constexpr quint8 kRussianOemAlt = 101;  // 0x65, another DOS Russian mark seen in the wild
constexpr quint8 kRussianWindows = 201; // 0xC9, Windows Cyrillic, code page 1251

} // namespace

quint8 languageDriverFor(text::CodePage page) {
    return page == text::CodePage::Cp866 ? kRussianOem : kRussianWindows;
}

std::optional<text::CodePage> codePageOfLanguageDriver(quint8 mark) {
    switch (mark) {
    case kRussianOem:
    case kRussianOemAlt:
        return text::CodePage::Cp866;
    case kRussianWindows:
        return text::CodePage::Win1251;
    default:
        return std::nullopt;
    }
}

} // namespace platform::dbf
