// Node has no DOMParser/XMLSerializer; tests take them from xmldom, quietly.
import { DOMParser, XMLSerializer } from '@xmldom/xmldom';

class StillerParser extends DOMParser {
  constructor(opt = {}) { super({ onError() {}, ...opt }); }
}
globalThis.DOMParser ??= StillerParser;
globalThis.XMLSerializer ??= XMLSerializer;
