// In-process cost of the protocol around a command: decoding a line, dispatching, writing the
// reply. The platform is the recording fake, so no event reaches a system.
#include <benchmark/benchmark.h>

#include "answer_line.h"
#include "fake.h"
#include "platform/trace.h"
#include "protocol/loop.h"
#include "protocol/reply.h"

namespace {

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

// The tree road: every line decoded into a tree, viewed and answered.
void roundTrip(benchmark::State& state, const std::string& line) {
    resetFake();
    std::string reply;
    for (auto _ : state) {
        reply.clear();
        support::answerThroughTheTree(line, reply);
        benchmark::DoNotOptimize(reply);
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
    std::vector<apps::AppRecord> records;
    for (int i = 0; i < 60; ++i) {
        records.push_back(apps::runningRecord("Application " + std::to_string(i),
                                              "org.example.app" + std::to_string(i), 1000 + i,
                                              i == 3));
    }
    protocol::Reply reply;
    protocol::addResult(reply, "apps", std::move(records));
    protocol::Value id;
    id.kind = protocol::Value::Kind::integer;
    id.integer = 1;
    std::string out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(protocol::writeReply(id, reply, out));
    }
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
