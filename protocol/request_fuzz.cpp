// Any line through the full decoder, the field readers and the reply writer: nothing may crash,
// and whatever was decoded must be written so that it reads back as the same value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "answer_line.h"
#include "protocol/reply.h"
#include "protocol/request.h"
#include "protocol/request_view.h"

using nlohmann::json;
using namespace protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::optional<json> request = parseRequest(line);
    if (!request) return 0;
    const RequestView view = viewOf(*request);
    for (const Value& value : view.values) {
        if (const std::optional<double> number = num(value)) {
            (void)toInt64(*number);
            (void)toInt32(*number);
        }
    }
    for (const Key key : {Key::cmd, Key::button, Key::text, Key::keys, Key::name, Key::modifiers}) {
        (void)textField(view, key, "fallback");
    }

    // A decoded request holds only what JSON can carry, so it is always written, as one line.
    const std::optional<std::string> written = support::serializeReply(*request);
    if (!written || written->find('\n') != std::string::npos) std::abort();
    const std::optional<json> again = parseRequest(*written);
    if (!again || *again != *request) std::abort();

    // Its "id" in a reply reads back as the same value too.
    std::string reply;
    if (!writeReply(view[Key::id], Reply{}, reply)) std::abort();
    const std::optional<json> replied = parseRequest(reply);
    const json id = request->contains("id") ? request->at("id") : json(0);
    if (!replied || replied->at("id") != id || replied->at("ok") != true) std::abort();
    return 0;
}
