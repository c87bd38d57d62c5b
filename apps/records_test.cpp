#include "apps/records.h"

#include <gtest/gtest.h>

#include "fake.h"
#include "print_records.h"

namespace apps {

namespace {

using Log = std::vector<std::string>;

AppRecord record(const std::string& name, const std::string& bundleId, int64_t pid, bool active) {
    return runningRecord(name, bundleId, pid, active);
}

TEST(RunningApps, GivesTheFirstSixtyRegularOnesInOrder) {
    resetFake();
    // 75 regular applications, with accessory (1) and prohibited (2) ones before, between and
    // after them, so that none of those counts towards the sixty.
    std::vector<AppRecord> want;
    int32_t other = 1000;
    for (int32_t i = 1; i <= 75; ++i) {
        if (i % 4 == 1)
            fake.workspace.running.push_back(
                {.name = "Accessory", .bundleId = "acc", .pid = other++, .policy = 1});
        const std::string name = "App " + std::to_string(i);
        fake.workspace.running.push_back(
            {.name = name, .bundleId = "id." + std::to_string(i), .pid = i, .active = i == 3});
        if (i % 10 == 0)
            fake.workspace.running.push_back(
                {.name = "Daemon", .bundleId = "dmn", .pid = other++, .policy = 2});
        if (i <= 60) want.push_back(record(name, "id." + std::to_string(i), i, i == 3));
    }
    fake.workspace.running.push_back(
        {.name = "Accessory", .bundleId = "acc", .pid = other++, .policy = 1});

    EXPECT_EQ(runningApps(), want);
}

TEST(RunningApps, IsEmptyWithNoRegularApplication) {
    resetFake();
    fake.workspace.running = {{.name = "Menu Extra", .bundleId = "x", .pid = 4, .policy = 1}};
    EXPECT_EQ(runningApps(), std::vector<AppRecord>{});
}

TEST(AppInfo, AbsentNameAndIdentifierBecomeEmptyTexts) {
    resetFake();
    fake.workspace.running = {{.pid = 77, .active = true}};
    fake.workspace.frontmostPid = 77;

    EXPECT_EQ(frontmostApp(), record("", "", 77, true));
    EXPECT_EQ(fake.log, (Log{"frontmostApplication", "localizedName 77", "bundleIdentifier 77",
                             "processIdentifier 77", "isActive 77"}));
}

TEST(Frontmost, IsTheEmptyObjectWhenNothingIsFrontmost) {
    resetFake();
    fake.workspace.running = {{.name = "Finder", .bundleId = "com.apple.finder", .pid = 5}};
    EXPECT_EQ(frontmostApp(), AppRecord{});
}

TEST(AppAt, FallsBackToTheFrontmostOnlyWhenTheHitTestFails) {
    struct Case {
        const char* what;
        int status;
        bool element;
        std::optional<int32_t> pid;
        AppRecord want;
        Log wantLog;
    };
    const AppRecord finder = record("Finder", "com.apple.finder", 5, true);
    const AppRecord notes = record("Notes", "com.apple.Notes", 9, false);
    const Log frontmost{"frontmostApplication", "localizedName 5", "bundleIdentifier 5",
                        "processIdentifier 5", "isActive 5"};
    // Both elements are released, the hit one first, whatever the outcome.
    const auto hitTest = [](Log middle, bool element) {
        Log log{"createSystemWideElement", "copyElementAtPosition systemWide 0,0"};
        log.insert(log.end(), middle.begin(), middle.end());
        if (element) log.push_back("release hit");
        log.push_back("release systemWide");
        return log;
    };
    const Case cases[] = {
        {"the point's owner", 0, true, 9, notes,
         hitTest({"elementPid hit", "runningApplicationWithPid 9", "localizedName 9",
                  "bundleIdentifier 9", "processIdentifier 9", "isActive 9"},
                 true)},
        {"an owner that is not running", 0, true, 404, AppRecord{},
         hitTest({"elementPid hit", "runningApplicationWithPid 404"}, true)},
        {"an owner the platform cannot tell", 0, true, std::nullopt, AppRecord{},
         hitTest({"elementPid hit", "runningApplicationWithPid 0"}, true)},
        {"a failed hit test", -25204, false, std::nullopt, finder, hitTest(frontmost, false)},
        {"a failed hit test that gave an element", -25200, true, 9, finder,
         hitTest(frontmost, true)},
        {"success without an element", 0, false, 9, finder, hitTest(frontmost, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFake();
        fake.workspace.running = {
            {.name = "Finder", .bundleId = "com.apple.finder", .pid = 5, .active = true},
            {.name = "Notes", .bundleId = "com.apple.Notes", .pid = 9}};
        fake.workspace.frontmostPid = 5;
        fake.hitStatus = c.status;
        fake.hitGivesElement = c.element;
        fake.hitPid = c.pid;

        EXPECT_EQ(appAt(0, 0), c.want);
        EXPECT_EQ(fake.log, c.wantLog);
        EXPECT_EQ(fake.liveObjects, 0);
    }
}

TEST(AppAt, HandsOverThePointInSinglePrecision) {
    struct Case {
        double x, y;
        const char* want;
    };
    // Rounded to nearest even beyond float's finite range, where the language leaves the
    // conversion undefined: just past the largest float stays the largest, from half a step past
    // it the value is infinite.
    const Case cases[] = {
        {100.5, -20.25, "copyElementAtPosition systemWide 100.5,-20.25"},
        {0.1, 1e-50, "copyElementAtPosition systemWide 0.10000000149011612,0"},
        {0x1.fffffefffffffp+127, -0x1.fffffefffffffp+127,
         "copyElementAtPosition systemWide 3.4028234663852886e+38,-3.4028234663852886e+38"},
        {0x1.ffffffp+127, -0x1.ffffffp+127, "copyElementAtPosition systemWide inf,-inf"},
        {1e300, -1e300, "copyElementAtPosition systemWide inf,-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        resetFake();
        appAt(c.x, c.y);
        EXPECT_EQ(fake.log.at(1), c.want);
    }
}

TEST(Describe, NamesABundleByDisplayNameBundleNameOrFolder) {
    struct Case {
        const char* what;
        FakeBundle bundle;
        AppRecord want;
    };
    const Case cases[] = {
        {"display name",
         {.texts = {{"CFBundleDisplayName", "Notizen"}, {"CFBundleName", "Notes"}},
          .identifier = "com.apple.Notes"},
         bundleRecord("Notizen", "com.apple.Notes")},
        {"bundle name",
         {.texts = {{"CFBundleName", "Notes"}}, .identifier = "com.apple.Notes"},
         bundleRecord("Notes", "com.apple.Notes")},
        {"a number for display name",
         {.texts = {{"CFBundleName", "Notes"}},
          .numbers = {"CFBundleDisplayName"},
          .identifier = "com.apple.Notes"},
         bundleRecord("Notes", "com.apple.Notes")},
        {"an empty display name",
         {.texts = {{"CFBundleDisplayName", ""}, {"CFBundleName", "Notes"}},
          .identifier = "com.apple.Notes"},
         bundleRecord("", "com.apple.Notes")},
        {"neither key and no identifier", {}, bundleRecord("My Notes", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFake();
        fake.workspace.bundles["/Applications/My Notes.app"] = c.bundle;
        EXPECT_EQ(describe(platform::Url{"/Applications/My Notes.app"}), c.want);
    }
}

TEST(Describe, IsTheEmptyObjectWithoutAUrlOrABundle) {
    resetFake();
    EXPECT_EQ(describe(std::nullopt), AppRecord{});
    EXPECT_EQ(describe(platform::Url{"/Applications/Gone.app"}), AppRecord{});
    EXPECT_EQ(fake.log, (Log{"bundleAtUrl /Applications/Gone.app"}));
}

}  // namespace

}  // namespace apps
