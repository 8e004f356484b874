// The heartbeat: every 20 seconds the page tells the host that it is still open.
let laeuft = false;

export function herzschlagStarten() {
  if (laeuft) return;
  laeuft = true;
  setInterval(() => {
    fetch('api/da', { method: 'POST', cache: 'no-store' }).catch(() => {});
  }, 20000);
}

export const herzschlagLaeuft = () => laeuft;
