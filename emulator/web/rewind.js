// Rewind: snapshots of the recent past at a fixed emulated interval, the
// oldest dropped beyond a count and a number of bytes; while rewinding, the
// page goes back one of them at a fixed real-time pace.
'use strict';

const REWIND_INTERVAL_NS = 200e6; // 5 snapshots an emulated second
const REWIND_KEPT = 60; // 12 s back
const REWIND_BYTES = 64 * 1024 * 1024;
const REWIND_STEP_MS = 100; // back 200 ms of emulated time every 100 ms: twice real time

class Rewind {
  constructor() {
    this.clear();
  }

  clear() {
    this.past = []; // [{ns, bytes}], oldest first
    this.bytes = 0;
    this.nextNs = 0;
    this.lastStepMs = -Infinity;
  }

  // After the machine ran to `ns`: takes a snapshot when one is due, through
  // take() (a Uint8Array the rewind may keep).
  record(ns, take) {
    if (ns < this.nextNs) return;
    const bytes = take();
    this.past.push({ns, bytes});
    this.bytes += bytes.length;
    while (this.past.length > REWIND_KEPT || this.bytes > REWIND_BYTES) this.bytes -= this.past.shift().bytes.length;
    this.nextNs = ns + REWIND_INTERVAL_NS;
  }

  // While rewinding, at real time `nowMs`: the snapshot to go back to now,
  // or null when it is not yet time or the past is used up.
  step(nowMs) {
    if (nowMs - this.lastStepMs < REWIND_STEP_MS || !this.past.length) return null;
    this.lastStepMs = nowMs;
    const last = this.past.pop();
    this.bytes -= last.bytes.length;
    this.nextNs = last.ns + REWIND_INTERVAL_NS;
    return last;
  }

  seconds() {
    return this.past.length ? (this.past[this.past.length - 1].ns - this.past[0].ns) / 1e9 : 0;
  }
}
