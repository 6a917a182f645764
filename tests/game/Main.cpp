// The suite's own main: the layers register what they hold before the first test makes a world.
#include <gtest/gtest.h>

#include "game/Registry.h"

int main(int argc, char** argv) {
    game::RegisterLayer();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
