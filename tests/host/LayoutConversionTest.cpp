// The layout files of the real resources expand to exactly the documents that the layouts
// had as files of their own (kept under resources/before while the conversion is checked).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/Template.h"
#include "host/TemplateLayout.h"

namespace {

using nlohmann::json;

struct Case {
    const char* layout;
    const char* path;
};

TEST(LayoutConversionTest, ExpandedLayoutFilesEqualTheFilesTheyReplace) {
    for (Case c :
         {Case{"desktop", "Window/Login/LoginWindow"}, Case{"phone", "Window/Login/LoginWindow"},
          Case{"desktop", "Scenes/Start"}, Case{"phone", "Scenes/Start"}}) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.path);
        const std::string repo = VINTORELK_RESOURCES;
        host::Resources::SetSearchPaths({repo + "/" + c.layout, repo + "/common"});
        auto file = host::Resources::ResolveFile(c.path, {".json"});
        ASSERT_TRUE(file);
        json doc = json::parse(*host::Resources::ReadFile(*file));
        std::vector<host::TemplateLayout::Origin> origins;
        std::string error;
        ASSERT_TRUE(host::TemplateLayout::Expand(doc, c.path, *file, {}, origins, error)) << error;
        const std::string before =
            std::string(HOST_TEST_RESOURCES) + "/before/" + c.layout + "/" + c.path + ".json";
        EXPECT_EQ(doc, json::parse(*host::Resources::ReadFile(before)));
    }
}

}  // namespace
