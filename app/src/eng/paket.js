// Office packages kept packed: the container's bytes and directory are held, and a
// member is inflated only when it is first read or when the package is written back.
// The ZIP caps count every member inflated from one package, so a bomb that nobody
// reads costs nothing and one that is read stops at the cap.
import * as ER from '../core/index.js';

/** One member of a package: `name`, `groesse` (declared), `data` once inflated. */
class PaketEintrag {
  #daten = null;

  constructor(name, groesse) {
    this.name = name;
    this.groesse = groesse;
  }

  get geladen() { return this.#daten !== null; }

  // Reading a member that was never inflated is a fault of the caller, not of the file:
  // it must not look like an empty member (that would write a broken package back).
  get data() {
    if (this.#daten === null) throw new Error(`Der ZIP-Eintrag „${this.name}“ wurde nicht entpackt.`);
    return this.#daten;
  }

  set data(d) { this.#daten = typeof d === 'string' ? ER.bytes(d) : (ER.alsBytes(d) ?? new Uint8Array(0)); }
}

export class Paket {
  #bytes;
  #entpackt = 0;
  #xmlEntpackt = 0;
  #reihe = Promise.resolve();

  constructor(bytes, verzeichnis) {
    this.#bytes = bytes;
    this.files = verzeichnis.map((e) => new PaketEintrag(e.name, e.groesse));
  }

  hat(name) { return this.files.some((f) => f.name === name); }

  /**
   * Inflates the members named (a list of names or a test) that are not inflated yet;
   * `maxEintrag` lowers the cap per member (the XML parts a reader parses).
   */
  lies(namen, maxEintrag = ER.ZIP_GRENZEN.eintrag, xml = false) {
    const will = typeof namen === 'function' ? namen : (n) => namen.includes(n);
    // one inflation at a time, so that the caps count every member once
    const lauf = this.#reihe.then(() => this.#entpacke(will, maxEintrag, xml));
    this.#reihe = lauf.catch(() => {});
    return lauf;
  }

  /** Bytes of the first member with that name (inflated on first use), or null. */
  async daten(name, maxEintrag) {
    const f = this.files.find((e) => e.name === name);
    if (!f) return null;
    if (!f.geladen) await this.lies([name], maxEintrag);
    return f.data;
  }

  /** Like `lies`, under the caps for XML parts that are parsed (per part and all together). */
  liesXml(namen) { return this.lies(namen, ER.ZIP_GRENZEN.xml, true); }

  /** Every member inflated, for writing the package back. */
  async alle() {
    await this.lies(() => true);
    return this.files;
  }

  async #entpacke(will, maxEintrag, xml) {
    const namen = new Set(this.files.filter((f) => !f.geladen && will(f.name)).map((f) => f.name));
    if (!namen.size) return;
    // the tighter of the two totals: everything of the package, and its parsed parts
    const G = ER.ZIP_GRENZEN;
    const nachXml = xml && G.xmlGesamt - this.#xmlEntpackt < G.gesamt - this.#entpackt;
    const aus = await ER.unzip(this.#bytes, {
      nur: (n) => namen.has(n),
      maxEintrag,
      maxGesamt: nachXml ? G.xmlGesamt : G.gesamt,
      schonEntpackt: nachXml ? this.#xmlEntpackt : this.#entpackt,
    });
    // same directory, same order: the k-th result is the k-th entry with a wanted name
    let k = 0;
    for (const f of this.files) {
      if (!namen.has(f.name)) continue;
      const d = aus[k++];
      if (!d) break;
      f.data = d.data;
      this.#entpackt += d.data.length;
      if (xml) this.#xmlEntpackt += d.data.length;
    }
  }
}

/** Bytes → package with its directory read and nothing inflated; ZIP errors as they come. */
export function oeffnePaket(bytes) {
  const u = ER.alsBytes(bytes);
  return new Paket(u, ER.zipVerzeichnis(u));
}

/** Every member of a handle's package inflated (before writing it back): the handle's `files`. */
export async function entpackeAlle(dok) {
  if (dok && dok.paket instanceof Paket) return dok.paket.alle();
  return dok ? dok.files : [];
}
