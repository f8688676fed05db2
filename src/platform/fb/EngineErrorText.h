#pragma once

#include <QString>

#include <exception>

namespace platform::fb {

class EngineError;

// What a failure of the engine means for the user, in Russian: what is
// wrong and, as far as the engine or the statement tell, which field and
// value (a text too long for its column says both lengths). Failures
// without words of their own here get a general phrase with the engine's
// text on a line of its own; errors raised by this layer keep their text.
QString engineErrorText(const EngineError& error);

// The same for any failure: an engine error in the user's words, anything
// else with its own text.
QString failureText(const std::exception& error);

} // namespace platform::fb
