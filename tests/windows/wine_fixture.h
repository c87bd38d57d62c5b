// The helper and the probe window under Wine, started once for a suite of tests: the probe
// reports what its controls receive, the helper is driven through its pipes as a parent
// application drives it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "wine_session.h"

namespace windows_tests {

using nlohmann::json;

class WineDesktop : public testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Asks the helper; the reply, or null when none came.
    static json helper(json request);
    // The helper's "apps" list; empty when it did not answer.
    static json helperApps();
    // Asks the probe window.
    static json probe(const std::string& command);
    // The middle of one of the probe's controls, "edit", "password" or "list".
    static json place(const std::string& control);
    // Focuses the control and forgets what the controls received so far.
    static void focus(const std::string& control);

    static std::unique_ptr<support::WineChild> helper_;
    static std::unique_ptr<support::WineChild> probe_;
    static std::string failure_;
};

}  // namespace windows_tests
