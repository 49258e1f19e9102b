/*
 * Gives the one modelled register back as last written; an access at any other offset returns
 * false.
 */
#include "devices/flash_config.hpp"

namespace emu {

bool FlashConfig::read(uint32_t offset, uint32_t& value) {
    if (offset != kFlashCfgOffset) return false;
    value = value_;
    return true;
}

bool FlashConfig::write(uint32_t offset, uint32_t value) {
    if (offset != kFlashCfgOffset) return false;
    value_ = value;
    return true;
}

} // namespace emu
