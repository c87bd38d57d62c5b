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

// An application updated in place: the same path, a new Info.plist, read by the next handle.
TEST(MacBundle, EachHandleReadsTheInfoAsItIsNow) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string path =
        makeBundle(scratch, "Updated.app",
                   @{@"CFBundleName" : @"Old", @"CFBundleIdentifier" : @"org.example.old"});
    const platform::BundleRef before = platform::bundleAtUrl(platform::Url{path});
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(platform::infoValue(*before, "CFBundleName").text, "Old");

    makeBundle(scratch, "Updated.app",
               @{@"CFBundleName" : @"New", @"CFBundleIdentifier" : @"org.example.new"});
    const platform::BundleRef after = platform::bundleAtUrl(platform::Url{path});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(platform::infoValue(*after, "CFBundleName").text, "New");
    EXPECT_EQ(platform::bundleIdentifier(*after), "org.example.new");
}

// A value the bundle localises comes in the user's language, as Finder shows it; where the
// bundle has only one localisation, that one.
TEST(MacBundle, LocalisedValuesComeFirst) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string path = makeBundle(scratch, "Localised.app", @{
        @"CFBundleDisplayName" : @"Plain",
        @"CFBundleName" : @"Plain",
        @"CFBundleDevelopmentRegion" : @"en"
    });
    const std::string strings = scratch.makeFolder("Localised.app/Contents/Resources/en.lproj");
    NSURL* table = [NSURL fileURLWithPath:@((strings + "/InfoPlist.strings").c_str())];
    ASSERT_TRUE([@{@"CFBundleDisplayName" : @"Local"} writeToURL:table error:nil]);

    const platform::BundleRef bundle = platform::bundleAtUrl(platform::Url{path});
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(platform::infoValue(*bundle, "CFBundleDisplayName").text, "Local");
    EXPECT_EQ(platform::infoValue(*bundle, "CFBundleName").text, "Plain");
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
