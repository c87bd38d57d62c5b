#include <gtest/gtest.h>

#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "platform/workspace.h"
#include "scratch_folder_mac.h"

namespace {

// An application bundle folder as installed ones are laid out, with the given information.
std::string makeBundle(const ScratchFolder& scratch, const std::string& name, NSDictionary* info) {
    const std::string bundle = scratch.makeFolder(name);
    const std::string contents = scratch.makeFolder(name + "/Contents");
    NSURL* plist = [NSURL fileURLWithPath:@((contents + "/Info.plist").c_str())];
    EXPECT_TRUE([info writeToURL:plist error:nil]);
    return bundle;
}

TEST(MacBundle, InfoValuesAreReadWithTheirKind) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string path = makeBundle(
        scratch, "Fixture.app", @{
            @"CFBundleDisplayName" : @"Caf\u00e9 \u2615",
            @"CFBundleName" : @"",
            @"CFBundleIdentifier" : @"org.example.fixture",
            @"FixtureCount" : @7,
            @"FixtureList" : @[ @"one" ],
        });

    const platform::BundleRef bundle = platform::bundleAtUrl(platform::Url{path});
    ASSERT_NE(bundle, nullptr);

    struct Case {
        const char* key;
        bool wantPresent;
        std::optional<std::string> wantText;
    };
    const Case cases[] = {
        {"CFBundleDisplayName", true, "Caf\u00e9 \u2615"},
        {"CFBundleName", true, ""},  // an empty text is still a text
        {"FixtureCount", true, std::nullopt},
        {"FixtureList", true, std::nullopt},
        {"CFBundleGetInfoString", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const platform::InfoValue value = platform::infoValue(*bundle, c.key);
        EXPECT_EQ(value.present, c.wantPresent) << c.key;
        EXPECT_EQ(value.text, c.wantText) << c.key;
    }
    EXPECT_EQ(platform::bundleIdentifier(*bundle), "org.example.fixture");
}

TEST(MacBundle, ABundleWithoutAnIdentifierHasNone) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string path = makeBundle(scratch, "Plain.app", @{@"CFBundleName" : @"Plain"});
    const platform::BundleRef bundle = platform::bundleAtUrl(platform::Url{path});
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(platform::bundleIdentifier(*bundle), std::nullopt);
}

TEST(MacBundle, NothingIsOpenedWhereNothingIs) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    EXPECT_EQ(platform::bundleAtUrl(platform::Url{scratch.path + "/Missing.app"}), nullptr);
    EXPECT_EQ(platform::bundleAtUrl(platform::Url{""}), nullptr);
}

}  // namespace
