#include "wine_fixture.h"

#include "wait_until.h"

namespace windows_tests {

std::unique_ptr<support::WineChild> WineDesktop::helper_;
std::unique_ptr<support::WineChild> WineDesktop::probe_;
std::string WineDesktop::failure_;

namespace {
int nextId = 1;
}

void WineDesktop::SetUpTestSuite() {
    support::WineSession& session = support::wineSession();
    failure_ = session.failure();
    if (!failure_.empty()) return;
    probe_ = std::make_unique<support::WineChild>(support::windowsBuild("probe_window.exe"));
    // The first start of a program in a fresh prefix takes seconds.
    const json ready = probe_->read(60000);
    if (!ready.is_object() || !ready.value("ready", false)) {
        failure_ = "the probe window did not start";
        return;
    }
    helper_ = std::make_unique<support::WineChild>(support::windowsBuild("input-helper.exe"));
    const json ping = helper({{"cmd", "ping"}});
    if (!ping.is_object() || !ping.value("ok", false)) failure_ = "the helper did not answer";
}

void WineDesktop::TearDownTestSuite() {
    if (helper_) helper_->process().finish();
    if (probe_) {
        probe_->ask("quit");
        probe_->process().finish();
    }
    helper_.reset();
    probe_.reset();
}

void WineDesktop::SetUp() {
    if (!failure_.empty()) GTEST_FAIL() << failure_;
}

json WineDesktop::helper(json request) {
    request["id"] = nextId++;
    return helper_->ask(request.dump(), 60000);
}

json WineDesktop::helperApps() {
    const json reply = helper({{"cmd", "apps"}});
    return reply.contains("apps") ? reply["apps"] : json::array();
}

json WineDesktop::probe(const std::string& command) { return probe_->ask(command); }

json WineDesktop::place(const std::string& control) {
    const json rect = probe("where")[control];
    return {{"x", (rect["left"].get<int>() + rect["right"].get<int>()) / 2},
            {"y", (rect["top"].get<int>() + rect["bottom"].get<int>()) / 2}};
}

void WineDesktop::focus(const std::string& control) {
    // A window Wine has just started takes the foreground once it is shown, which can be after
    // the probe asked for it: the probe asks again until it has both the foreground and the
    // control's focus, as a user would click it again.
    json answer;
    EXPECT_TRUE(support::waitUntil([&] {
        answer = probe("focus " + control);
        return answer.value("focused", false) && answer.value("foreground", false);
    })) << control << " " << answer.dump();
    probe("events");
}

}  // namespace windows_tests
