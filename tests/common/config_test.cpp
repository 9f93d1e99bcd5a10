#include "common/config.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

TEST(Settings, EveryPathKeepsRoomForItsTerminator) {
    // The longest is a card's: the folder, then "/mcd001.mcr", in 256 characters with the end.
    // Each path ends where it is shorter than the one before.
    const struct {
        std::size_t length;
        bool fits;
    } cases[] = {{255, false}, {256, false}, {245, false}, {244, true}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string folder = "/" + std::string(c.length - 1, 'd');
        // Whatever a previous game left is set back.
        Config.hleBios = Config.pal = Config.xaOff = 1;
        ASSERT_EQ(setDefaultConfig(folder), c.fits);
        if (!c.fits)
            continue;
        EXPECT_EQ(gamepath, folder);
        EXPECT_EQ(Config.biosDir, folder);
        EXPECT_EQ(Config.mcd1Path, folder + "/mcd001.mcr");
        EXPECT_EQ(Config.mcd2Path, folder + "/mcd002.mcr");
        EXPECT_EQ(std::tuple(Config.hleBios, Config.pal, Config.xaOff), std::tuple(0, 0, 0));
    }
}

} // namespace
