// The system menu's two sub-screens, both shown on the prompt the menu has
// just used: the volume list and the statistics list.
#include <cstdint>

#include "display/screen_mode.hpp"
#include "framework/menu_state.hpp"
#include "hardware/sound.hpp"
#include "runtime/null_check.hpp"
#include "runtime/runtime.hpp"

// Bytes of the image's code and constant data, from its link.
extern "C" char _codesize[];

namespace up_nivra {

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_Runtime;
using up_core::up_lang::uc_String;
using up_sound::uc_Mixer;

void uc_MenuState::volume(uc_Prompt* prompt) {
    uc_Prompt::OptionList* options = new uc_Prompt::OptionList(0);
    options->initialise({new uc_String("Off"), new uc_String("Low"), new uc_String("Medium"),
                         new uc_String("Loud"), new uc_String("Very Loud")});
    nullCheck(prompt)->options = options;

    // The gain is multiplier / 2^shifter. Muting clears the shift first.
    switch (prompt->show()) {
    case 0:
        uc_Mixer::shifter = 0;
        uc_Mixer::multiplier = 0;
        break;
    case 1:
        uc_Mixer::multiplier = 1;
        uc_Mixer::shifter = 4;
        break;
    case 2:
        uc_Mixer::multiplier = 1;
        uc_Mixer::shifter = 2;
        break;
    case 3:
        uc_Mixer::multiplier = 1;
        uc_Mixer::shifter = 0;
        break;
    case 4:
        uc_Mixer::multiplier = 4;
        uc_Mixer::shifter = 0;
        break;
    default:
        break;
    }
}

// Each line is built left to right; the free figure is taken once the first
// two lines and the "Free RAM: " string exist, so they count as used.
void uc_MenuState::statistics(uc_Prompt* prompt) {
    uc_Object::__gc__();
    uc_Prompt::OptionList* options = new uc_Prompt::OptionList(0);
    uc_Runtime* runtime = nullCheck(uc_Runtime::_instance.get());

    // The frame rate every screen's fps() reports: 64 frames per frameTime ms.
    const SFixed framesPerSecond = SFixed(64000) / SFixed(up_mode::uc_ScreenMode::frameTime);
    uc_String* fpsLine = *new uc_String("FPS: ") + framesPerSecond;

    const long totalKB = runtime->totalMemory() / 1024;
    uc_String* totalLine = *new uc_String("Total RAM: ") + totalKB;
    totalLine = *totalLine + *new uc_String("KB");

    uc_String* freeLabel = new uc_String("Free RAM: ");
    const long freeKB = runtime->freeMemory() / 1024;
    uc_String* freeLine = *freeLabel + freeKB;
    freeLine = *freeLine + *new uc_String("KB");

    const long codeKB = long(reinterpret_cast<uintptr_t>(_codesize) >> 10);
    uc_String* codeLine = *new uc_String("Code: ") + codeKB;
    codeLine = *codeLine + *new uc_String("KB");

    options->initialise({fpsLine, totalLine, freeLine, codeLine});
    nullCheck(prompt)->options = options;
    prompt->show();
}

} // namespace up_nivra
