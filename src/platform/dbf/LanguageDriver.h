#pragma once

#include "platform/text/CodePage.h"

#include <optional>

namespace platform::dbf {

// The code-page mark a table carries in byte 29 of its header.
quint8 languageDriverFor(text::CodePage page);
// The code page a mark stands for, when it is one of ours.
std::optional<text::CodePage> codePageOfLanguageDriver(quint8 mark);

} // namespace platform::dbf
