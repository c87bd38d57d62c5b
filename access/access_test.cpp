#include <gtest/gtest.h>

#include "access/secure_focus.h"
#include "access/trust.h"
#include "expect.h"

namespace accessibility {

namespace {

constexpr int success = 0, failure = -25212;

TEST(SecureFocus, RoleOrSubroleMarksASecureField) {
    struct Case {
        const char* what;
        FakeAttribute focused, role, subrole;
        bool want;
    };
    const FakeValue element = FakeValue::ofText("");
    const Case cases[] = {
        {"no focused element", {failure, {}}, {}, {}, false},
        {"focus read fails with a value",
         {failure, element},
         {success, FakeValue::ofText("AXSecureTextField")},
         {},
         false},
        {"focus read succeeds without a value", {success, {}}, {}, {}, false},
        {"secure role, no subrole",
         {success, element},
         {success, FakeValue::ofText("AXSecureTextField")},
         {failure, {}},
         true},
        {"text field with secure subrole",
         {success, element},
         {success, FakeValue::ofText("AXTextField")},
         {success, FakeValue::ofText("AXSecureTextField")},
         true},
        {"subrole read reports an error but gives the text",
         {success, element},
         {failure, {}},
         {failure, FakeValue::ofText("AXSecureTextField")},
         true},
        {"numeric role, secure subrole",
         {success, element},
         {success, FakeValue::ofNumber()},
         {success, FakeValue::ofText("AXSecureTextField")},
         true},
        {"numeric role, no subrole",
         {success, element},
         {success, FakeValue::ofNumber()},
         {},
         false},
        {"other capitalisation",
         {success, element},
         {success, FakeValue::ofText("AXSecureTextfield")},
         {success, FakeValue::ofText("axsecuretextfield")},
         false},
        {"plain text field",
         {success, element},
         {success, FakeValue::ofText("AXTextField")},
         {},
         false},
    };
    for (const Case& c : cases) {
        resetFake();
        fake.focused = c.focused;
        fake.role = c.role;
        fake.subrole = c.subrole;
        EXPECT_EQ(focusedIsSecure(), c.want) << c.what;
        EXPECT_EQ(fake.liveObjects, 0) << c.what << ": every object is released";
    }
}

TEST(SecureFocus, ReadsBothAttributesBeforeComparing) {
    resetFake();
    fake.focused = {success, FakeValue::ofText("")};
    fake.role = {success, FakeValue::ofText("AXSecureTextField")};
    fake.subrole = {success, FakeValue::ofText("AXTextField")};
    EXPECT_TRUE(focusedIsSecure());
    const Log want = {
        "createSystemWideElement",
        "copyAttributeValue systemWide AXFocusedUIElement",
        "copyAttributeValue focused AXRole",
        "release AXRole",
        "copyAttributeValue focused AXSubrole",
        "release AXSubrole",
        "release focused",
        "release systemWide",
    };
    EXPECT_EQ(fake.log, want);
}

TEST(Trust, PromptAsksOnceWithTheOption) {
    resetFake();
    fake.trusted = true;
    fake.trustedAfterPrompt = false;
    EXPECT_TRUE(isTrusted());
    EXPECT_FALSE(isTrustedAfterPrompt());
    EXPECT_EQ(fake.log, (Log{"isProcessTrusted", "isProcessTrustedWithPrompt"}));
}

}  // namespace

}  // namespace accessibility
