#include "platform/dbf/LanguageDriver.h"

namespace platform::dbf {
namespace {

constexpr quint8 kRussianOem = 38;      // 0x26, DOS Russian, code page 866
constexpr quint8 kRussianWindows = 201; // 0xC9, Windows Cyrillic, code page 1251

} // namespace

quint8 languageDriverFor(text::CodePage page) {
    return page == text::CodePage::Cp866 ? kRussianOem : kRussianWindows;
}

} // namespace platform::dbf
