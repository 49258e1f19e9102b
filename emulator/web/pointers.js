// The on-screen buttons under pointers (mouse, pen, fingers). Each pointer
// holds the button it is over: a pointer that goes down on a button is
// captured, and as it moves it holds whichever button of the same group
// (the pad and face buttons, or the button alone) is under it now, so that a
// thumb rolls from one direction of the pad to the next.
'use strict';

class Pointers {
  // hold(button name, holder, down): the holder is the pointer's id.
  constructor(hold) {
    this.hold = hold;
    this.held = new Map(); // pointer id to [its group, the button element it holds or null]
  }

  buttonAt(group, x, y) {
    const element = document.elementFromPoint(x, y)?.closest('[data-button]');
    return element && group.contains(element) ? element : null;
  }

  moveTo(id, element) {
    const [group, before] = this.held.get(id);
    if (element === before) return;
    if (before) this.hold(before.dataset.button, id, false);
    if (element) this.hold(element.dataset.button, id, true);
    this.held.set(id, [group, element]);
  }

  release(id) {
    if (!this.held.has(id)) return;
    this.moveTo(id, null);
    this.held.delete(id);
  }

  wire() {
    for (const element of document.querySelectorAll('[data-button]')) {
      const group = element.closest('#pad') || element;
      element.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        group.setPointerCapture(e.pointerId);
        this.held.set(e.pointerId, [group, null]);
        this.moveTo(e.pointerId, element);
      });
      element.addEventListener('contextmenu', (e) => e.preventDefault());
    }
    const pad = document.getElementById('pad');
    for (const group of [pad, ...document.querySelectorAll('#controls [data-button]')]) {
      group.addEventListener('pointermove', (e) => {
        if (this.held.has(e.pointerId)) this.moveTo(e.pointerId, this.buttonAt(group, e.clientX, e.clientY));
      });
      for (const type of ['pointerup', 'pointercancel'])
        group.addEventListener(type, (e) => this.release(e.pointerId));
      // A button the finger went down on gives its implicit capture to the
      // group: only the group's own loss ends the hold.
      group.addEventListener('lostpointercapture', (e) => {
        if (e.target === group) this.release(e.pointerId);
      });
    }
  }
}
