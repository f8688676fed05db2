#pragma once

#include "platform/text/CodePage.h"

namespace platform::dbf {

// The code-page mark a table carries in byte 29 of its header.
quint8 languageDriverFor(text::CodePage page);

} // namespace platform::dbf
