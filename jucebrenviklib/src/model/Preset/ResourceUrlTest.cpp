#include "jucebrenviklib/src/model/Preset/ResourceUrl.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Answers with the settable text for product 51 and with an empty one for other ids.
class DescribedPresets : public IPresetManager
{
public:
    std::string description;
    std::string GetProductDescription(int32_t productId) override
    {
        return productId == 51 ? description : std::string();
    }
};

TEST(ResourceUrl, TheProductDescriptionGivesTheHelpAddresses)
{
    struct Case
    {
        const char* description;
        const char* key;
        std::optional<std::string> url;
    };
    // One good description, then one row for each way to get nothing: key absent, empty text, a
    // number, an array, malformed JSON and no description.
    const Case cases[] = {
        {R"({"ResourcesUrl":"https://example.org/manual","FAQUrl":"https://example.org/faq"})", "FAQUrl",
         "https://example.org/faq"},
        {R"({"ResourcesUrl":"https://example.org/manual"})", "FAQUrl", std::nullopt},
        {R"({"ResourcesUrl":""})", "ResourcesUrl", std::nullopt},
        {R"({"ResourcesUrl":7})", "ResourcesUrl", std::nullopt},
        {R"(["ResourcesUrl"])", "ResourcesUrl", std::nullopt},
        {"{not json", "ResourcesUrl", std::nullopt},
        {"", "ResourcesUrl", std::nullopt},
    };
    DescribedPresets presets;
    for (const Case& c : cases)
    {
        presets.description = c.description;
        EXPECT_EQ(GetResourceUrl(presets, 51, c.key), c.url) << c.description;
    }
    // The first row's text does hold this key, so an empty result for product 50 can only come
    // from the id.
    presets.description = cases[0].description;
    EXPECT_EQ(GetResourceUrl(presets, 50, "FAQUrl"), std::nullopt) << "another product";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
