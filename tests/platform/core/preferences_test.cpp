/*
 * Stores numbers under awkward but valid keys, saves them, and reads them back through a second
 * Preferences opened on the same folder.
 */
#include "platform/prefs/preferences.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using test::TempFolder;

TEST(Preferences, UtfEightKeysRoundTripAndOtherKeysAreRefusedBeforeAnythingIsLost) {
    TempFolder folder;
    Preferences prefs;
    prefs.open(folder.path());
    // The explicit length 3 matters: built from the literal alone, the string would end at the
    // zero byte and be just "a".
    const std::string kept[] = {"coins", "h\xC3\xA9ros \xF0\x9F\x98\x80", std::string("a\0b", 3),
                                "quote \" and \\ slash"};
    for (std::size_t i = 0; i < std::size(kept); ++i)
        prefs.setInt(kept[i], static_cast<int>(i) + 1);

    for (const char* refused : {"\xFF", "level\xC0\xAF", "\xED\xA0\x80", "cut \xE2\x9C"}) {
        SCOPED_TRACE(testing::PrintToString(refused));
        EXPECT_THROW(prefs.setInt(refused, 9), std::invalid_argument);
        EXPECT_FALSE(prefs.hasKey(refused));
        EXPECT_EQ(prefs.getInt(refused, -1), -1);
    }
    // Saving after the refusals shows that a refused key leaves the valid entries able to be
    // written.
    ASSERT_TRUE(prefs.save());

    Preferences later;
    later.open(folder.path());
    for (std::size_t i = 0; i < std::size(kept); ++i)
        EXPECT_EQ(later.getInt(kept[i]), static_cast<int>(i) + 1)
            << testing::PrintToString(kept[i]);
}

}  // namespace
}  // namespace keel::platform
