#include "reply_schema.h"

#include <sys/wait.h>

#include "child_process.h"

namespace support {

std::string outsideSchema(const std::string& output) {
#ifdef REPLY_CHECK_PYTHON
    const Run run = runToEnd({REPLY_CHECK_PYTHON, REPLY_CHECKER, REPLY_SCHEMA}, output);
    const bool ran = WIFEXITED(run.status) && WEXITSTATUS(run.status) <= 1;
    if (!ran || (WEXITSTATUS(run.status) == 1) != !run.out.empty()) {
        return "the reply checker failed: " + run.out + run.err;
    }
    return run.out;
#else
    (void)output;
    return "";
#endif
}

}  // namespace support
