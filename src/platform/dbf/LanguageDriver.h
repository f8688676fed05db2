#pragma once

#include "platform/text/CodePage.h"

#include <optional>

namespace platform::dbf {

// The code-page mark a table carries in byte 29 of its header.
quint8 languageDriverFor(text::CodePage page);

// The code page a mark declares; none for an unmarked file (0) or a mark
// of a page the fund never uses.
std::optional<text::CodePage> codePageOfMark(quint8 mark);

// "DOS (866)", "Windows (1251)": the page as the user knows it.
QString codePageName(text::CodePage page);

} // namespace platform::dbf
