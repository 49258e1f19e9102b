/*
 * Sends one packed register write, raising CD between the index and the value.
 */
#include "display/lcd_bus.hpp"

namespace up_nivra::up_hardware {

void lcdCmd(uint32_t arg) {
    lcdWriteIndex(arg >> 16);
    LCD_CD_SET.write(LCD_CD_BIT);
    detail::putOnBus(arg & 0xFFFF);
    detail::strobe<2>();
}

} // namespace up_nivra::up_hardware
