// The command table: which name runs which handler, and what it adds to the reply.
#pragma once

#include "protocol/reply.h"
#include "protocol/request_view.h"

namespace protocol {

// What "ping" answers under "version".
inline constexpr int protocolVersion = 1;

// What every handler gets: the request's fields and the point that is read for every request.
struct Request {
    const RequestView& fields;
    double x;
    double y;
};

// Performs the request's command and answers what its reply holds besides "id".
Reply performRequest(const RequestView& request);

}  // namespace protocol
