// Plays the demo without a display, and leaves its screen and sound in a folder:
// molvane-headless FOLDER
#include "gpu/gpu.h"
#include "support/files.h"
#include "support/player.h"
#include "support/screen.h"
#include "support/scripted_device.h"
#include "support/sound.h"

#include <filesystem>

int main(int argc, char** argv) {
    const std::string results = std::filesystem::absolute(argc > 1 ? argv[1] : ".");

    // Static, so that it is removed when the program exits. The user's memory cards are left alone.
    static const TemporaryFolder folder;
    writeFile(folder / "demo.bin", readFile(DEMO_DISC));
    displayFrameInfo = 0; // Its rates mean nothing on a virtual clock.

    player::play(folder.path(), [&] {
        using namespace player;
        passStartScreen();
        loadGame("demo.bin");
        waitForDemo();
        for (const JoystickKeyBits way : {button::left, button::up, button::right, button::down}) {
            hold(way, 20);
            hold(button::x, 2);
            waitFrames(50);
        }
        savePng(results + "/demo.png", screenPicture());
        saveWav(results + "/demo.wav", scripted.sound);
        std::printf("The screen is in %s/demo.png\nThe sound is in %s/demo.wav\n", results.c_str(),
                    results.c_str());
    });
}
