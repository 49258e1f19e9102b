// Each image's EEPROM in the browser's IndexedDB, by the image's file name,
// as the window keeps a file per image. Where IndexedDB is missing (some
// private windows), the calls fail and the page runs on without saves.
'use strict';

// An image's EEPROM is kept this long after the program wrote it; a store
// that has not answered this long after an image opened is given up for the
// image, which runs with an erased EEPROM and keeps nothing.
const EEPROM_SAVE_DELAY_MS = 1000;
const EEPROM_READ_LIMIT_MS = 2000;
const EEPROM_BYTES = 4096;

class EepromStore {
  constructor() {
    this.db = new Promise((resolve, reject) => {
      const request = indexedDB.open('console-emu', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('eeprom');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  request(mode, use) {
    return this.db.then((db) => new Promise((resolve, reject) => {
      const transaction = db.transaction('eeprom', mode);
      const request = use(transaction.objectStore('eeprom'));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
    }));
  }

  load(name) { return this.request('readonly', (store) => store.get(name)); }
  save(name, bytes) { return this.request('readwrite', (store) => store.put(bytes, name)); }
  remove(name) { return this.request('readwrite', (store) => store.delete(name)); }
}
