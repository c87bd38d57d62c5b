// The command table: which name runs which handler, and what it adds to the reply.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace protocol {

// What "ping" answers under "version".
inline constexpr int protocolVersion = 1;

// What every handler gets: the request object and the point that is read for every request.
struct Request {
    const nlohmann::json& object;
    double x;
    double y;
};

// Performs the request's command and builds its reply. Takes the request by value so that its
// "id" can be moved into the reply rather than copied.
nlohmann::json handleRequest(nlohmann::json request);

}  // namespace protocol
