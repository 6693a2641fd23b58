#include "standin/design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

DesignComponent Named(std::string refDes) {
    DesignComponent component;
    component.refDes = std::move(refDes);
    return component;
}

// Thousands of components, so that the table grows several times: each is found by its key,
// a key that is taken names its first component, and keys nobody has are not found.
TEST(ComponentIndexTest, EachKeyNamesItsFirstComponent) {
    std::vector<DesignComponent> components;
    ComponentIndex index;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        components.push_back(Named("U" + std::to_string(i)));
        ASSERT_FALSE(index.add(i, components)) << i;
    }
    components.push_back(Named("U17"));
    EXPECT_EQ(index.add(5000, components), 17u);
    // The key is the refDes to the field's width: a longer refDes with the same start is taken.
    const std::string wide(kRefDesKeyWidth, 'W');
    components.push_back(Named(wide));
    EXPECT_FALSE(index.add(5001, components));
    components.push_back(Named(wide + "X"));
    EXPECT_EQ(index.add(5002, components), 5001u);

    EXPECT_EQ(index.size(), 5001u);
    for (std::uint32_t i = 0; i < 5000; ++i) EXPECT_EQ(index.find("U" + std::to_string(i), components), i);
    EXPECT_EQ(index.find(wide, components), 5001u);
    EXPECT_FALSE(index.find("U5000", components));
    EXPECT_FALSE(index.find("", components));
    EXPECT_FALSE(ComponentIndex{}.find("U1", components));
}

TEST(AttributeNameTest, EachNameIsKeptOnce) {
    Design design;
    EXPECT_EQ(AttributeNameNumber(design, "VALUE"), 0u);
    EXPECT_EQ(AttributeNameNumber(design, "COMPONENTHEIGHT"), 1u);
    EXPECT_EQ(AttributeNameNumber(design, "VALUE"), 0u);
    EXPECT_EQ(AttributeNameNumber(design, ""), 2u);
    EXPECT_EQ(design.attributeNames, (std::vector<std::string>{"VALUE", "COMPONENTHEIGHT", ""}));
    EXPECT_EQ(AttributeName(design, DesignAttribute{1, "5mm"}), "COMPONENTHEIGHT");
}

}  // namespace
}  // namespace corvane
