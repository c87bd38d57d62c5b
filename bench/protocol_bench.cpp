// In-process cost of the protocol around a command: decoding a line, dispatching, writing the
// reply. The platform is the recording fake, so no event reaches a system.
#include <benchmark/benchmark.h>

#include "fake.h"
#include "platform/trace.h"
#include "protocol/commands.h"
#include "protocol/loop.h"
#include "protocol/reply.h"
#include "protocol/request.h"

namespace {

using json = nlohmann::json;
using protocol::handleRequest;
using protocol::parseRequest;
using protocol::serializeReply;

// The helper's own road: the flat view for the common shape, the reply written into a reused
// buffer.
void answered(benchmark::State& state, const std::string& line) {
    resetFake();
    std::string reply;
    for (auto _ : state) {
        reply.clear();
        protocol::answerLine(line, reply);
        benchmark::DoNotOptimize(reply);
        fake.log.clear();
    }
}

// The tree road: every line decoded into a tree and answered as a reply object.
void roundTrip(benchmark::State& state, const std::string& line) {
    resetFake();
    for (auto _ : state) {
        auto request = parseRequest(line);
        auto text = serializeReply(handleRequest(std::move(*request)));
        benchmark::DoNotOptimize(text);
        fake.log.clear();
    }
}

void Ping(benchmark::State& state) { answered(state, R"({"id":7,"cmd":"ping"})"); }
void PingThroughTheTree(benchmark::State& state) { roundTrip(state, R"({"id":7,"cmd":"ping"})"); }
// The same with the trace on, written to /dev/null: what one request's trace line costs.
void PingTraced(benchmark::State& state) {
    platform::startTrace("/dev/null", false);
    answered(state, R"({"id":7,"cmd":"ping"})");
    platform::stopTrace();
}
void UnknownCommandFlat(benchmark::State& state) {
    answered(state, R"({"id":"a/b","cmd":"nope","x":1.5,"y":-2})");
}
void UnknownCommand(benchmark::State& state) {
    roundTrip(state, R"({"id":"a/b","cmd":"nope","x":1.5,"y":-2})");
}
void KeyCombination(benchmark::State& state) {
    roundTrip(state, R"({"id":1,"cmd":"key","keys":"cmd+shift+t"})");
}

void WriteSixtyRecords(benchmark::State& state) {
    json apps = json::array();
    for (int i = 0; i < 60; ++i) {
        apps.push_back({{"name", "Application " + std::to_string(i)},
                        {"bundleId", "org.example.app" + std::to_string(i)},
                        {"pid", 1000 + i},
                        {"active", i == 3}});
    }
    const json reply = {{"id", 1}, {"ok", true}, {"apps", apps}};
    for (auto _ : state) benchmark::DoNotOptimize(serializeReply(reply));
}

BENCHMARK(Ping);
BENCHMARK(PingThroughTheTree);
BENCHMARK(PingTraced);
BENCHMARK(UnknownCommandFlat);
BENCHMARK(UnknownCommand);
BENCHMARK(KeyCombination);
BENCHMARK(WriteSixtyRecords);

}  // namespace

BENCHMARK_MAIN();
