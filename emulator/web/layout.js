// The page's layout: the panel at the largest scale at which it fits the
// viewport beside the controls or above them, whichever is larger; by whole
// numbers unless "fit" is on, and on a touch screen always spanning the
// width it can take. The canvas keeps the panel's 220 x 176 pixels and the
// browser scales it without smoothing.
'use strict';

const ARRANGEMENTS = ['beside', 'above'];

class Layout {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.canvas = document.getElementById('panel');
    this.fit = false;
    this.touch = matchMedia('(pointer: coarse)');
    this.scale = 1;
  }

  // The room the canvas has in an arrangement, in CSS pixels: the viewport
  // less the page's padding, the controls and the lines below the panel.
  room(arrangement) {
    const body = document.body;
    body.classList.remove(...ARRANGEMENTS);
    body.classList.add(arrangement);
    body.classList.toggle('touch', this.touch.matches);
    const main = document.querySelector('main');
    const style = getComputedStyle(main);
    const gap = parseFloat(style.gap) || 0;
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    const side = document.getElementById('side');
    const screen = document.getElementById('screen');
    // The lines under the panel, measured with the canvas out of the way.
    this.canvas.style.display = 'none';
    const under = screen.offsetHeight + (parseFloat(getComputedStyle(screen).gap) || 0);
    const sideWidth = side.offsetWidth;
    const sideHeight = this.touch.matches && arrangement === 'above' ? this.minimumSide(side) : side.offsetHeight;
    this.canvas.style.display = '';
    const viewport = document.documentElement;
    const width = viewport.clientWidth - padX - (arrangement === 'beside' ? sideWidth + gap : 0);
    const height = viewport.clientHeight - padY - under - (arrangement === 'above' ? sideHeight + gap : 0);
    return {width, height};
  }

  // On a touch screen the controls stretch into the room the panel leaves:
  // what they need is their content's height.
  minimumSide(side) {
    let height = 0;
    for (const child of side.children)
      if (getComputedStyle(child).display !== 'none')
        height += child.id === 'pad' ? child.querySelector('.dpad').offsetHeight : child.offsetHeight;
    const gaps = Math.max(0, side.children.length - 1) * (parseFloat(getComputedStyle(side).gap) || 0);
    return height + gaps + parseFloat(getComputedStyle(side).paddingBottom);
  }

  scaleIn({width, height}) {
    const scale = Math.min(width / this.width, height / this.height);
    return this.fit || this.touch.matches ? Math.max(scale, 1) : Math.max(1, Math.floor(scale));
  }

  // Lays the page out for the viewport as it is now.
  update() {
    let best = null;
    for (const arrangement of ARRANGEMENTS) {
      const scale = this.scaleIn(this.room(arrangement));
      if (!best || scale > best.scale) best = {arrangement, scale};
    }
    this.room(best.arrangement);
    this.scale = best.scale;
    this.canvas.style.width = `${this.width * best.scale}px`;
    this.canvas.style.height = `${this.height * best.scale}px`;
  }

  setFit(fit) {
    this.fit = fit;
    this.update();
  }

  wire() {
    addEventListener('resize', () => this.update());
    this.touch.addEventListener('change', () => this.update());
  }
}
