// Save states in the browser's IndexedDB: one per image and slot, the
// image known by the hash its snapshots carry, so that a state never meets
// another image and survives a reload of the page.
'use strict';

class SaveStates {
  constructor() {
    this.db = new Promise((resolve, reject) => {
      const request = indexedDB.open('save-states', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('states');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async transact(mode, work) {
    const db = await this.db;
    return new Promise((resolve, reject) => {
      const transaction = db.transaction('states', mode);
      const request = work(transaction.objectStore('states'));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // Keeps the snapshot's bytes for the image and slot, with the emulated
  // time it was taken at.
  save(image, slot, bytes, ns) {
    return this.transact('readwrite', (store) => store.put({bytes, ns, savedAt: Date.now()}, `${image}:${slot}`));
  }

  // {bytes, ns, savedAt}, or undefined for an empty slot.
  load(image, slot) {
    return this.transact('readonly', (store) => store.get(`${image}:${slot}`));
  }
}
