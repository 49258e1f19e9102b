// The sound output through Web Audio. Browsers start audio only on a user
// gesture, so the machine's sound is followed from the first one on; each
// browser frame queues the samples the machine made, right after the ones
// queued before. Silence (a pause, rewinding, fast-forward) fades out
// instead of cutting the sound off; the volume scales the output; at another
// speed the machine's sound is followed at the audio rate over the speed.
'use strict';

// How far ahead of the audio clock samples start after a gap, and how far
// ahead they may be queued before newer ones are dropped.
const SOUND_LEAD_S = 0.05;
const SOUND_QUEUE_S = 0.25;

class Sound {
  constructor(module) {
    this.m = module;
    this.context = null;
    this.silent = false;
    this.volume = 1;
    this.speed = 1;
  }

  start() {
    if (this.context) {
      if (this.context.state === 'suspended') this.context.resume();
      return;
    }
    this.context = new AudioContext();
    this.gain = this.context.createGain();
    this.gain.gain.value = this.level();
    this.gain.connect(this.context.destination);
    this.queuedUntil = 0;
    this.follow();
  }

  follow() {
    this.m._machine_follow_sound(Math.round(this.context.sampleRate / this.speed));
  }

  pump() {
    if (!this.context) return;
    const count = this.m._machine_take_sound();
    const now = this.context.currentTime;
    if (this.queuedUntil < now) this.queuedUntil = now + SOUND_LEAD_S;
    if (!count || this.queuedUntil - now > SOUND_QUEUE_S) return;
    const samples = new Int16Array(this.m.HEAP16.buffer, this.m._machine_sound(), count);
    const buffer = this.context.createBuffer(1, count, this.context.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) data[i] = samples[i] / 32768;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.gain);
    source.start(this.queuedUntil);
    this.queuedUntil += count / this.context.sampleRate;
  }

  level() {
    return this.silent ? 0 : this.volume;
  }

  fade() {
    if (this.context) this.gain.gain.setTargetAtTime(this.level(), this.context.currentTime, 0.01);
  }

  setSilent(silent) {
    this.silent = silent;
    this.fade();
  }

  setSpeed(speed) {
    this.speed = speed;
    if (this.context) this.follow();
  }

  setVolume(volume) {
    this.volume = volume;
    this.fade();
  }
}
