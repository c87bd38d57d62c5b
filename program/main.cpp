/*
 * Turns the command line into an exit status. Help, version and usage errors answer and return
 * before any tracing or start-up; the two working actions share both and then part, into a single
 * request or the request loop on standard input and output. The streams are prepared ahead of the
 * first printf, and the trace opens before startUp, while a failure to open it can still be
 * reported.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/trace.h"
#include "program/arguments.h"
#include "program/one_shot.h"
#include "program/start_up.h"
#include "protocol/commands.h"
#include "protocol/loop.h"

namespace {

using program::Invocation;

// Standard error is still the caller's here: start-up points it at /dev/null.
int usageError(const std::string& message) {
    std::fprintf(stderr, "input-helper: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    program::openClosedStandardStreams();
    program::passStreamsAsBytes();
    const Invocation invocation = program::readArguments({argv + 1, argv + argc});
    switch (invocation.action) {
        case Invocation::Action::help:
            std::fputs(program::usageText, stdout);
            return 0;
        case Invocation::Action::version:
            std::printf("input-helper %s, protocol %d\n", INPUT_HELPER_VERSION,
                        protocol::protocolVersion);
            return 0;
        case Invocation::Action::usageError:
            return usageError(invocation.error);
        case Invocation::Action::protocol:
        case Invocation::Action::oneShot:
            break;
    }
    // A trace named by the environment does not fail this call, so a false result means tracePath
    // holds a value and dereferencing it below is sound.
    if (!program::startTracing(invocation.tracePath)) {
        return usageError("cannot open the trace file " +
                          program::shownArgument(*invocation.tracePath) + ": " +
                          std::strerror(errno));
    }
    const bool oneShot = invocation.action == Invocation::Action::oneShot;
    if (platform::tracing()) {
        platform::trace(std::string("start version=") + INPUT_HELPER_VERSION +
                        (oneShot ? " one-shot" : " protocol") +
                        (platform::tracingText() ? " text shown" : ""));
    }
    program::startUp();
    // runOnce answers 0 or 1, so its caller can tell a failed request from a usage error, which
    // exits with 2.
    const int status = oneShot ? program::runOnce(invocation.request, invocation.pretty)
                               : protocol::runLoop(STDIN_FILENO, STDOUT_FILENO);
    if (platform::tracing()) platform::trace("exit status=" + std::to_string(status));
    return status;
}
