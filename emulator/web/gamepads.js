// Game controllers through the Gamepad API, polled once per animation frame:
// a controller with the standard layout presses the console's buttons by the
// window's controller map; one without it is named once on the page and left
// alone, since its buttons could be anything.
'use strict';

// The standard layout's buttons: a controller's holders are numbered by its
// index and the button's.
const STANDARD_BUTTONS = 17;

class Gamepads {
  // padMap: standard button index to button name; hold(name, holder, down);
  // tell(text) for a line on the page.
  constructor(padMap, hold, tell) {
    this.padMap = Object.entries(padMap).map(([index, name]) => [Number(index), name]);
    this.hold = hold;
    this.tell = tell;
    this.down = new Map(); // holders down at the last poll to button names
    this.unmapped = new Set(); // ids of controllers told about
  }

  poll() {
    const pads = navigator.getGamepads ? [...navigator.getGamepads()].filter((pad) => pad && pad.connected) : [];
    const now = new Map(); // holder to button name
    for (const pad of pads) {
      if (pad.mapping !== 'standard') {
        if (!this.unmapped.has(pad.id))
          this.tell(`The controller "${pad.id}" has no standard layout; its buttons do nothing.`);
        this.unmapped.add(pad.id);
        continue;
      }
      for (const [index, name] of this.padMap)
        if (pad.buttons[index]?.pressed) now.set(pad.index * STANDARD_BUTTONS + index, name);
    }
    for (const [holder, name] of this.down) if (!now.has(holder)) this.hold(name, holder, false);
    for (const [holder, name] of now) if (!this.down.has(holder)) this.hold(name, holder, true);
    this.down = now;
  }
}
