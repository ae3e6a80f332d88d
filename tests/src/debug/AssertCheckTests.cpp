// The release-assertion check over content: authored and default values, template overrides, and
// the shipped content, which must pass.
#include <gtest/gtest.h>

#include "debug/AssertCheck.h"

namespace {

// The expected list fixes the order as well as the content: findings come in document order, by
// object index. Of the five marked values in the four objects, the false LoadDevLevel and the
// overridden TargetFrameRate give no entry, which leaves three findings.
TEST(AssertCheckTest, ReportsAuthoredDefaultAndOverriddenValuesThatBreakTheirAssertion) {
    auto doc = nlohmann::json::parse(R"({"objects": [
        {"name": "Core", "components": [{"type": "HyperCore"}]},
        {"name": "Loader", "components": [{"type": "HyperLoader", "LoadDevLevel": false}]},
        {"name": "Group", "children": [{"name": "Loader2", "components": [{"type": "HyperLoader", "LoadDevLevel": true}]}]},
        {"template": "templates/x.json", "overrides": {"": {"HyperCore": {"TargetFrameRate": 30}}, "A/B": {"HyperCore": {"Debug": true}}}}
    ]})");
    // The scene name given here comes back as the prefix of Text(), as the last check of this test
    // shows.
    auto found = AssertCheck::CheckDocument(doc, "scenes/Test.json");
    std::vector<std::string> where;
    for (const auto& f : found) where.push_back(f.path + " " + f.field + "=" + f.value);
    EXPECT_EQ(where, (std::vector<std::string>{
                         "objects[0].components[0] HyperCore.Debug=true",  // the default of a fresh core
                         "objects[2].children[0].components[0] HyperLoader.LoadDevLevel=true",
                         "objects[3].overrides[\"A/B\"] HyperCore.Debug=true",
                     }));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[1].Text(), "scenes/Test.json: objects[2].children[0].components[0] HyperLoader.LoadDevLevel is true; it must be false in a release build");
}

TEST(AssertCheckTest, ShippedContentHoldsEveryAssertion) {
    auto found = AssertCheck::CheckContent("content");
    // A failure is added for each finding instead of stopping at the first, so one run names every
    // value that has to be corrected in the content.
    for (const auto& f : found) ADD_FAILURE() << f.Text();
}

}  // namespace
