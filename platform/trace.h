// The operator's trace: a file that the helper appends one line to for each request and for each
// notable thing a backend did or saw fail. Off unless started; while it is off a trace point
// costs the test of tracing(), so callers build their line only once it has said yes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Opens `path` for appending, creating it readable by its owner only when nothing is there.
// `showText` lets lines name what is typed, which may be a password. False, and no trace, when
// the file cannot be opened or is refused, with errno saying why: ELOOP for a symbolic link,
// EINVAL for anything but a regular file (a FIFO, a device), EPERM for another user's file.
// Called at start-up, before any other thread runs.
bool startTrace(const std::string& path, bool showText);

// Closes the trace; what follows is not traced.
void stopTrace();

bool tracing();
// Whether a line may name the text typed (and the characters keycodes are bound to for it).
bool tracingText();

// Appends the time, the process id and `event` as one line, in one write, so that lines from
// several threads or helpers never mix. Nothing while the trace is off.
void trace(std::string_view event);

// `value` as one word of a line: as it is when it is plain and not `quoted`, otherwise in JSON
// quotes with escapes, so that a line stays one line whatever the value holds. Cut after 200
// bytes, at a character's start, and marked so.
std::string traceWord(std::string_view value, bool quoted = false);

}  // namespace platform
